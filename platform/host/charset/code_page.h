// The character sets of the emulated PC, the ground floor of the host: the
// DOS code pages it can hold, 437's table, UTF-8, the look that tells plain
// text from bytes, and the one conversion of text into a code page
// (conversion.h). Everything above names a code page by a pointer to its
// entry here, handed along with the run; nothing here holds one in force.
//
// The code pages: for each, the Unicode character of every one of its 256
// codes. Codes 0x00 to 0x7F are those of code page 437 in every one of them
// (the graphic glyphs of 0x01 to 0x1F and 0x7F included); codes 0x80 to 0xFF
// are as glibc's iconv maps them, a code with no character as a space.
#ifndef QUORLA_CHARSET_CODE_PAGE_H
#define QUORLA_CHARSET_CODE_PAGE_H

#include <stddef.h>
#include <stdint.h>

struct code_page {
	uint16_t number;          // as DOS numbers it: 437, 850, 866...
	const char *iconv_name;   // the name iconv knows it by
	const char *serves;       // the languages it was made for, in a few words
	uint32_t unicode[256];    // the character each code draws
};

// Every code page, in the order a tie between them goes: 437 first. A plain
// array, to be walked from code_pages to code_pages + code_page_count.
extern const code_page code_pages[];
extern const size_t code_page_count;

// The code page of this number; null when there is none.
const code_page *code_page_find(unsigned number);

// The code that draws this character in the code page, preferring the codes of
// printable ASCII and 0x80 to 0xFF over the graphic glyphs of the controls; -1 for none.
int code_page_code(const code_page &page, uint32_t code_point);

// The code page that shows the most of these characters as themselves, the first
// in the order of code_pages among those that show as many.
const code_page &code_page_for_text(const uint32_t *characters, size_t count);

#endif
