// The one conversion of a character into a code page, the same in every
// implementation: the code page's own table, then the implementation's
// transliteration, kept for the characters asked last, then '?'.
#include "conversion.h"

#include <string.h>

#include <algorithm>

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

#define KEPT_TRANSLITERATIONS 64   // kept by their character's low bits

}

struct code_page_encoder {
	transliterator *transliteration;
	character_code reverse[256];   // in character order, for every code past ASCII with a character
	size_t reverse_count;
	kept_transliteration kept[KEPT_TRANSLITERATIONS];   // a transliteration is slow to ask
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
	encoder->reverse_count = 0;
	for (int pass = 0; pass < 2; pass++) {
		for (int code = 1; code < 256; code++) {
			bool control = code < 0x20 || code == 0x7F;
			uint32_t character = page.unicode[code];
			if (control != (pass == 1) || character < 0x80)
				continue;
			encoder->reverse[encoder->reverse_count++] = {character, (uint8_t)code};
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

size_t code_page_encode(code_page_encoder &encoder, uint32_t character, uint8_t bytes[CODE_PAGE_ENCODED_MAX])
{
	if (character < 0x80) {
		bytes[0] = (uint8_t)character;
		return 1;
	}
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

void code_page_encoder_close(code_page_encoder *encoder)
{
	if (!encoder)
		return;
	transliterator_close(encoder->transliteration);
	delete encoder;
}
