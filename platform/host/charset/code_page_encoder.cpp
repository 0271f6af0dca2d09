// The one conversion of a character into a code page, the same in every
// implementation: the code page's own table, then the implementation's
// transliteration, then '?'. What a character becomes is looked up in one
// direct table over the Basic Multilingual Plane, filled from the code page's
// table when the encoder opens and with each transliteration the first time
// its character is asked; characters past the plane, which text seldom has,
// are searched in the table and keep the characters asked last.
#include "conversion.h"

#include <string.h>

#include <algorithm>
#include <vector>

#include "transliteration.h"

namespace {

// A character and the code that draws it.
struct character_code {
	uint32_t character;
	uint8_t code;
};

// What the transliteration made of a character the code page lacks.
struct kept_transliteration {
	uint32_t character;   // 0: nothing kept here yet
	uint8_t length;
	bool failed;   // there is none: the character is '?'
	uint8_t bytes[CODE_PAGE_ENCODED_MAX];
};

// Bytes other than one that a character of the plane becomes: none, or several.
struct kept_bytes {
	uint8_t length;
	uint8_t bytes[CODE_PAGE_ENCODED_MAX];
};

#define KEPT_TRANSLITERATIONS 64   // kept by their character's low bits
#define PLANE_SIZE 0x10000
// An entry of the direct table: 0 until its character is asked; DIRECT_BYTE
// and the one byte it becomes; else one more than its place among the kept bytes.
#define DIRECT_BYTE 0x8000
#define KEPT_BYTES_MAX (DIRECT_BYTE - 1)

}

struct code_page_encoder {
	transliterator *transliteration;
	character_code reverse[256];   // in character order, for every code past ASCII with a character
	size_t reverse_count;
	kept_transliteration kept[KEPT_TRANSLITERATIONS];   // a transliteration is slow to ask
	uint16_t direct[PLANE_SIZE];
	std::vector<kept_bytes> kept_plane;
};

code_page_encoder *code_page_encoder_open(const code_page &page)
{
	transliterator *transliteration = transliterator_open(page);
	if (!transliteration)
		return nullptr;
	code_page_encoder *encoder = new code_page_encoder;
	encoder->transliteration = transliteration;
	// ASCII is itself in every code page; the table decides the rest, a code of
	// printable ASCII or past it before the glyph of a control that draws the same.
	memset(encoder->direct, 0, sizeof encoder->direct);
	for (uint32_t character = 0; character < 0x80; character++)
		encoder->direct[character] = (uint16_t)(DIRECT_BYTE | character);
	encoder->reverse_count = 0;
	for (int pass = 0; pass < 2; pass++) {
		for (int code = 1; code < 256; code++) {
			bool control = code < 0x20 || code == 0x7F;
			uint32_t character = page.unicode[code];
			if (control != (pass == 1) || character < 0x80)
				continue;
			encoder->reverse[encoder->reverse_count++] = {character, (uint8_t)code};
			// The first code given a character keeps it.
			if (character < PLANE_SIZE && !encoder->direct[character])
				encoder->direct[character] = (uint16_t)(DIRECT_BYTE | code);
		}
	}
	// Sorted stably by character, the first code given a character stays first among its equals.
	std::stable_sort(encoder->reverse, encoder->reverse + encoder->reverse_count,
			 [](const character_code &a, const character_code &b) { return a.character < b.character; });
	memset(encoder->kept, 0, sizeof encoder->kept);
	return encoder;
}

// The code page's code for a character past ASCII; -1 when its table has none.
static int code_of(const code_page_encoder &encoder, uint32_t character)
{
	const character_code *end = encoder.reverse + encoder.reverse_count;
	const character_code *at =
		std::lower_bound(encoder.reverse, end, character,
				 [](const character_code &entry, uint32_t c) { return entry.character < c; });
	return at != end && at->character == character ? at->code : -1;
}

// A character past the plane, or one of the plane when its kept bytes are full:
// searched in the table, then transliterated, kept for the characters asked last.
static size_t encode_searched(code_page_encoder &encoder, uint32_t character, uint8_t bytes[CODE_PAGE_ENCODED_MAX])
{
	int code = code_of(encoder, character);
	if (code >= 0) {
		bytes[0] = (uint8_t)code;
		return 1;
	}
	kept_transliteration &kept = encoder.kept[character % KEPT_TRANSLITERATIONS];
	if (kept.character != character) {
		size_t length = 0;
		kept.character = character;
		kept.failed =
			!transliterate(*encoder.transliteration, character, kept.bytes, sizeof kept.bytes, length);
		kept.length = kept.failed ? 0 : (uint8_t)length;
	}
	if (kept.failed) {
		bytes[0] = '?';
		return 1;
	}
	memcpy(bytes, kept.bytes, kept.length);
	return kept.length;
}

// Asks the transliteration for a character of the plane the table lacks and
// keeps its answer in the direct table; 0 when there is no room to keep it.
static uint16_t learn(code_page_encoder &encoder, uint32_t character)
{
	kept_bytes kept;
	size_t length = 0;
	if (!transliterate(*encoder.transliteration, character, kept.bytes, sizeof kept.bytes, length))
		return encoder.direct[character] = DIRECT_BYTE | '?';
	if (length == 1)
		return encoder.direct[character] = (uint16_t)(DIRECT_BYTE | kept.bytes[0]);
	if (encoder.kept_plane.size() >= KEPT_BYTES_MAX)
		return 0;
	kept.length = (uint8_t)length;
	encoder.kept_plane.push_back(kept);
	return encoder.direct[character] = (uint16_t)encoder.kept_plane.size();
}

// The bytes of a character, looked up in the direct table where it can be.
static inline size_t encode(code_page_encoder &encoder, uint32_t character, uint8_t *bytes)
{
	if (character >= PLANE_SIZE)
		return encode_searched(encoder, character, bytes);
	uint16_t entry = encoder.direct[character];
	if (!entry && !(entry = learn(encoder, character)))
		return encode_searched(encoder, character, bytes);
	if (entry & DIRECT_BYTE) {
		bytes[0] = (uint8_t)entry;
		return 1;
	}
	const kept_bytes &kept = encoder.kept_plane[entry - 1];
	memcpy(bytes, kept.bytes, kept.length);
	return kept.length;
}

size_t code_page_encode(code_page_encoder &encoder, uint32_t character, uint8_t bytes[CODE_PAGE_ENCODED_MAX])
{
	return encode(encoder, character, bytes);
}

void code_page_encode_utf8(code_page_encoder &encoder, const uint8_t *&in, size_t &in_left, uint8_t *&out,
			   size_t &out_left)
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
				// Overlong forms (below U+0080) and what the table has not learnt go one at a time.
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
		at += length;
		uint16_t entry = character < PLANE_SIZE ? encoder.direct[character] : 0;
		if (entry & DIRECT_BYTE)
			*to++ = (uint8_t)entry;
		else
			to += encode(encoder, character, to);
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
	transliterator_close(encoder->transliteration);
	delete encoder;
}
