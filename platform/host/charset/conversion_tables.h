// The tables of the one conversion, written when quorla is built by asking
// glibc's iconv on the machine that builds it (conversion_tables_generator.cpp),
// so that every target, those without iconv too, puts a character into a code
// page the same way: for each character a code page's table lacks, the bytes
// glibc's transliteration gives for it there in the C.UTF-8 locale; and the
// characters that take two cells of a terminal, as glibc's wcwidth says.
#ifndef QUORLA_CHARSET_CONVERSION_TABLES_H
#define QUORLA_CHARSET_CONVERSION_TABLES_H

#include <stddef.h>
#include <stdint.h>

// What a character becomes in some code pages that lack it, in eight bytes, as
// the web page carries some thousands of them.
struct conversion_stand_in {
	uint64_t character : 21;
	uint64_t length : 4;   // of its bytes, 0 for a character with no look of its own
	uint64_t pages : 20;   // a bit for each code page it is for, by the page's place in conversion_pages
	uint64_t text : 19;    // where its bytes start in conversion_texts
};

// In the order of their characters; the pages of one character's entries never overlap.
extern const conversion_stand_in conversion_stand_ins[];
extern const size_t conversion_stand_in_count;
extern const uint8_t conversion_texts[];

// The code pages the bits of conversion_stand_in::pages stand for, by their numbers.
extern const uint16_t conversion_pages[];
extern const size_t conversion_page_count;

struct character_range {
	uint32_t first, last;
};

// The characters that take two cells, in ranges in order.
extern const character_range wide_characters[];
extern const size_t wide_character_range_count;

#endif
