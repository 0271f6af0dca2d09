// The one conversion of a character into a code page, the same on every
// target: the code page's own table, then the stand-in glibc's transliteration
// gives in the tables made when quorla is built (conversion_tables.h), then
// '?', one for each cell the character takes. What a character becomes is
// looked up in one direct table over the Basic Multilingual Plane, filled
// whole when the encoder opens; characters past the plane, which text seldom
// has, are searched in the tables.
#include "conversion.h"

#include <string.h>

#include <algorithm>
#include <vector>

#include "conversion_tables.h"

namespace {

// Bytes other than one glyph that a character becomes.
struct kept_bytes {
	uint8_t length;
	uint8_t narrow_length;   // of narrow, when stretches
	bool missing;            // the character has no glyph: these are its '?'
	bool stretches;          // the stand-in takes more cells than the character
	uint8_t bytes[CODE_PAGE_ENCODED_MAX];
	uint8_t narrow[2];   // the stand-in cut to the character's cells
};

#define PLANE_SIZE 0x10000
// The box-drawing characters, U+2500 to U+257F, by their bits above the seventh.
#define BOX_BLOCK (0x2500 >> 7)
// An entry of the direct table: DIRECT_BYTE and the one byte its character
// becomes, a glyph or a stand-in; else its place among the kept bytes, which
// is never 0, the entry of a character not yet filled in while the encoder opens.
#define DIRECT_BYTE 0x8000

}

struct code_page_encoder {
	const code_page *page;
	uint32_t page_bit;   // of the code page among the stand-ins' pages; 0 when the tables have none for it
	size_t missing;      // characters put in that had no glyph
	size_t boxes;        // box-drawing characters put in
	uint16_t direct[PLANE_SIZE];
	std::vector<kept_bytes> kept;
};

namespace {

// The cells a character takes: two for those the tables call wide, else one.
int cells_of(uint32_t character)
{
	const character_range *end = wide_characters + wide_character_range_count;
	const character_range *at = std::lower_bound(wide_characters, end, character,
						     [](const character_range &r, uint32_t c) { return r.last < c; });
	return at != end && at->first <= character ? 2 : 1;
}

// The tables' stand-in for a character in the encoder's page; null for none.
const conversion_stand_in *stand_in_of(const code_page_encoder &encoder, uint32_t character)
{
	const conversion_stand_in *end = conversion_stand_ins + conversion_stand_in_count;
	const conversion_stand_in *at =
		std::lower_bound(conversion_stand_ins, end, character,
				 [](const conversion_stand_in &s, uint32_t c) { return s.character < c; });
	for (; at != end && at->character == character; at++) {
		if (at->pages & encoder.page_bit)
			return at;
	}
	return nullptr;
}

// What a character the code page's table lacks becomes, from its stand-in (or
// none) and the cells it takes: '?' for each cell where there is no stand-in;
// a stand-in narrower than a wide character made up to its cells with blanks,
// so the columns after it stay where they were; one wider than the character
// kept whole, with the cut to its cells that a line of box drawing takes.
kept_bytes bytes_of(const conversion_stand_in *stand_in, int cells)
{
	kept_bytes kept = {};
	if (!stand_in) {
		kept.missing = true;
		kept.length = (uint8_t)cells;
		memset(kept.bytes, '?', (size_t)cells);
		return kept;
	}
	const uint8_t *text = conversion_texts + stand_in->text;
	kept.length = (uint8_t)std::min<size_t>(stand_in->length, CODE_PAGE_ENCODED_MAX);
	memcpy(kept.bytes, text, kept.length);
	if (kept.length > 0 && kept.length < cells) {
		memset(kept.bytes + kept.length, ' ', (size_t)(cells - kept.length));
		kept.length = (uint8_t)cells;
	}
	if (kept.length > cells) {
		kept.stretches = true;
		kept.narrow_length = (uint8_t)cells;
		memcpy(kept.narrow, kept.bytes, (size_t)cells);
		if (cells == 1) {
			// A letter or a digit says most of what the whole said: E for EUR, C for (C).
			for (size_t i = 0; i < kept.length; i++) {
				uint8_t b = kept.bytes[i];
				if ((b >= '0' && b <= '9') || ((b | 0x20) >= 'a' && (b | 0x20) <= 'z')) {
					kept.narrow[0] = b;
					break;
				}
			}
		}
	}
	return kept;
}

// Keeps bytes among the kept; their entry in the direct table, or one byte's own.
uint16_t keep(code_page_encoder &encoder, const kept_bytes &kept)
{
	if (kept.length == 1 && !kept.missing)
		return (uint16_t)(DIRECT_BYTE | kept.bytes[0]);
	encoder.kept.push_back(kept);
	return (uint16_t)(encoder.kept.size() - 1);
}

}

code_page_encoder *code_page_encoder_open(const code_page &page)
{
	code_page_encoder *encoder = new code_page_encoder;
	encoder->page = &page;
	encoder->missing = encoder->boxes = 0;
	encoder->page_bit = 0;
	encoder->kept.push_back({});
	for (size_t p = 0; p < conversion_page_count; p++) {
		if (conversion_pages[p] == page.number)
			encoder->page_bit = 1u << p;
	}
	// ASCII is itself in every code page; the table decides the rest, a code of
	// printable ASCII or past it before the glyph of a control that draws the same.
	memset(encoder->direct, 0, sizeof encoder->direct);
	for (uint32_t character = 0; character < 0x80; character++)
		encoder->direct[character] = (uint16_t)(DIRECT_BYTE | character);
	for (int pass = 0; pass < 2; pass++) {
		for (int code = 1; code < 256; code++) {
			bool control = code < 0x20 || code == 0x7F;
			uint32_t character = page.unicode[code];
			// The first code given a character keeps it.
			if (control == (pass == 1) && character >= 0x80 && character < PLANE_SIZE &&
			    !encoder->direct[character])
				encoder->direct[character] = (uint16_t)(DIRECT_BYTE | code);
		}
	}
	// Every other character of the plane: its stand-in in the cells it takes, else its '?'.
	std::vector<uint8_t> wide(PLANE_SIZE, 0);
	for (size_t r = 0; r < wide_character_range_count && wide_characters[r].first < PLANE_SIZE; r++) {
		for (uint32_t c = wide_characters[r].first; c <= wide_characters[r].last && c < PLANE_SIZE; c++)
			wide[c] = 1;
	}
	for (size_t i = 0; i < conversion_stand_in_count && conversion_stand_ins[i].character < PLANE_SIZE; i++) {
		const conversion_stand_in &stand_in = conversion_stand_ins[i];
		if ((stand_in.pages & encoder->page_bit) && !encoder->direct[stand_in.character])
			encoder->direct[stand_in.character] =
				keep(*encoder, bytes_of(&stand_in, 1 + wide[stand_in.character]));
	}
	encoder->kept.push_back(bytes_of(nullptr, 1));
	uint16_t missing_narrow = (uint16_t)(encoder->kept.size() - 1);
	encoder->kept.push_back(bytes_of(nullptr, 2));
	uint16_t missing_wide = (uint16_t)(encoder->kept.size() - 1);
	for (uint32_t character = 0x80; character < PLANE_SIZE; character++) {
		if (!encoder->direct[character])
			encoder->direct[character] = wide[character] ? missing_wide : missing_narrow;
	}
	return encoder;
}

namespace {

// What a character past the plane becomes, searched in the tables.
kept_bytes bytes_past_plane(const code_page_encoder &encoder, uint32_t character)
{
	return bytes_of(stand_in_of(encoder, character), cells_of(character));
}

// Puts kept bytes out, the cut of a stand-in when narrow; their count.
size_t put_kept(code_page_encoder &encoder, const kept_bytes &kept, bool narrow, uint8_t *bytes)
{
	encoder.missing += kept.missing;
	if (narrow && kept.stretches) {
		memcpy(bytes, kept.narrow, kept.narrow_length);
		return kept.narrow_length;
	}
	memcpy(bytes, kept.bytes, kept.length);
	return kept.length;
}

}

size_t code_page_encode(code_page_encoder &encoder, uint32_t character, uint8_t bytes[CODE_PAGE_ENCODED_MAX],
			bool narrow)
{
	encoder.boxes += character >> 7 == BOX_BLOCK;
	if (character >= PLANE_SIZE)
		return put_kept(encoder, bytes_past_plane(encoder, character), narrow, bytes);
	uint16_t entry = encoder.direct[character];
	if (entry & DIRECT_BYTE) {
		bytes[0] = (uint8_t)entry;
		return 1;
	}
	return put_kept(encoder, encoder.kept[entry], narrow, bytes);
}

bool code_page_stretches(const code_page_encoder &encoder, uint32_t character)
{
	if (character >= PLANE_SIZE)
		return bytes_past_plane(encoder, character).stretches;
	uint16_t entry = encoder.direct[character];
	return !(entry & DIRECT_BYTE) && encoder.kept[entry].stretches;
}

size_t code_page_encoder_missing(const code_page_encoder &encoder)
{
	return encoder.missing;
}

size_t code_page_encoder_boxes(const code_page_encoder &encoder)
{
	return encoder.boxes;
}

void code_page_encode_utf8(code_page_encoder &encoder, const uint8_t *&in, size_t &in_left, uint8_t *&out,
			   size_t &out_left, const uint8_t *decided, bool narrow)
{
	const uint8_t *at = in, *end = in + in_left;
	uint8_t *to = out;
	// Each turn puts out at most CODE_PAGE_ENCODED_MAX bytes.
	uint8_t *to_end = out + out_left;
	while (at < end && to_end - to >= CODE_PAGE_ENCODED_MAX) {
		if (end - at >= 8) {
			// ASCII is itself: a run of it, up to eight bytes at a time, is copied whole.
			uint64_t eight;
			memcpy(&eight, at, 8);
			uint64_t high = eight & 0x8080808080808080u;
			size_t ascii = high ? (size_t)__builtin_ctzll(high) / 8 : 8;
			if (ascii) {
				memcpy(to, &eight, 8);
				at += ascii;
				to += ascii;
				continue;
			}
			// Four characters of two bytes each, as a word of Cyrillic or Greek is: a lead of
			// 110xxxxx and a following 10xxxxxx, one after another, the characters looked up together.
			if ((eight & 0xC0E0C0E0C0E0C0E0u) == 0x80C080C080C080C0u) {
				uint32_t c0 = (uint32_t)(eight & 0x1F) << 6 | (uint32_t)(eight >> 8 & 0x3F);
				uint32_t c1 = (uint32_t)(eight >> 16 & 0x1F) << 6 | (uint32_t)(eight >> 24 & 0x3F);
				uint32_t c2 = (uint32_t)(eight >> 32 & 0x1F) << 6 | (uint32_t)(eight >> 40 & 0x3F);
				uint32_t c3 = (uint32_t)(eight >> 48 & 0x1F) << 6 | (uint32_t)(eight >> 56 & 0x3F);
				uint16_t e0 = encoder.direct[c0], e1 = encoder.direct[c1], e2 = encoder.direct[c2],
					 e3 = encoder.direct[c3];
				// Overlong forms (below U+0080) and what is not one byte of its own go one at a time.
				if (c0 >= 0x80 && c1 >= 0x80 && c2 >= 0x80 && c3 >= 0x80 &&
				    (e0 & e1 & e2 & e3 & DIRECT_BYTE)) {
					to[0] = (uint8_t)e0;
					to[1] = (uint8_t)e1;
					to[2] = (uint8_t)e2;
					to[3] = (uint8_t)e3;
					at += 8;
					to += 4;
					continue;
				}
			} else if ((eight & 0xC0E0C0E0u) == 0x80C080C0u) {
				// Two, as where a word ends.
				uint32_t c0 = (uint32_t)(eight & 0x1F) << 6 | (uint32_t)(eight >> 8 & 0x3F);
				uint32_t c1 = (uint32_t)(eight >> 16 & 0x1F) << 6 | (uint32_t)(eight >> 24 & 0x3F);
				uint16_t e0 = encoder.direct[c0], e1 = encoder.direct[c1];
				if (c0 >= 0x80 && c1 >= 0x80 && (e0 & e1 & DIRECT_BYTE)) {
					to[0] = (uint8_t)e0;
					to[1] = (uint8_t)e1;
					at += 4;
					to += 2;
					continue;
				}
			}
		}
		// One byte or two, the most of every alphabet's text, chosen without a jump:
		// a jump between them would be mistaken at nearly every blank.
		uint8_t lead = at[0], next = end - at >= 2 ? at[1] : 0;
		bool two = (uint8_t)(lead - 0xC2) <= 0xDF - 0xC2 && (next & 0xC0) == 0x80;
		uint32_t character = two ? (uint32_t)(lead & 0x1F) << 6 | (next & 0x3F) : lead;
		size_t length = two ? 2 : 1;
		if (lead >= 0x80 && !two) {
			// Only the well-formed forms, as every decoder of UTF-8 reads them alike; the rest is left to the decoder.
			size_t left = (size_t)(end - at);
			if (lead >= 0xE0 && lead <= 0xEF) {
				if (left < 3 || (at[1] & 0xC0) != 0x80 || (at[2] & 0xC0) != 0x80)
					break;
				character =
					(uint32_t)(lead & 0x0F) << 12 | (uint32_t)(at[1] & 0x3F) << 6 | (at[2] & 0x3F);
				// Overlong forms and surrogates.
				if (character < 0x800 || (character >= 0xD800 && character <= 0xDFFF))
					break;
				length = 3;
				encoder.boxes += character >> 7 == BOX_BLOCK;
			} else if (lead >= 0xF0 && lead <= 0xF4) {
				if (left < 4 || (at[1] & 0xC0) != 0x80 || (at[2] & 0xC0) != 0x80 ||
				    (at[3] & 0xC0) != 0x80)
					break;
				character = (uint32_t)(lead & 0x07) << 18 | (uint32_t)(at[1] & 0x3F) << 12 |
					    (uint32_t)(at[2] & 0x3F) << 6 | (at[3] & 0x3F);
				if (character < 0x10000 || character > 0x10FFFF)
					break;
				length = 4;
			} else {
				break;
			}
		}
		uint16_t entry = character < PLANE_SIZE ? encoder.direct[character] : 0;
		if (entry & DIRECT_BYTE) {
			*to++ = (uint8_t)entry;
		} else {
			// Whether a stand-in wider than its character is cut depends on its line: the caller's to say.
			kept_bytes past;
			const kept_bytes &kept = character < PLANE_SIZE ? encoder.kept[entry]
									: (past = bytes_past_plane(encoder, character));
			if (kept.stretches && !(decided && at < decided))
				break;
			to += put_kept(encoder, kept, narrow, to);
		}
		at += length;
	}
	in_left -= (size_t)(at - in);
	in = at;
	out_left -= (size_t)(to - out);
	out = to;
}

void code_page_encoder_close(code_page_encoder *encoder)
{
	if (!encoder)
		return;
	delete encoder;
}
