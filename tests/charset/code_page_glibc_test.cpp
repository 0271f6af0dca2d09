// The code pages' tables against glibc's iconv, where glibc is.
#include <gtest/gtest.h>

#include <iconv.h>
#include <string.h>

#include "code_page.h"
#include "cp437.h"

namespace {

// The character iconv gives for one code of a code page; 0 when it gives none.
uint32_t iconv_character(const char *name, uint8_t code)
{
	iconv_t converter = iconv_open("UTF-32LE", name);
	if (converter == (iconv_t)-1)
		return 0;
	uint8_t out_bytes[8] = {};
	char *in = (char *)&code, *out = (char *)out_bytes;
	size_t in_left = 1, out_left = sizeof out_bytes;
	size_t done = iconv(converter, &in, &in_left, &out, &out_left);
	iconv_close(converter);
	if (done == (size_t)-1 || out_left != 4)
		return 0;
	return (uint32_t)out_bytes[0] | (uint32_t)out_bytes[1] << 8 | (uint32_t)out_bytes[2] << 16;
}

// The upper half of each table is iconv's; the lower half is 437's, glyphs of the controls included.
TEST(CodePage, TablesAreIconvsAboveAsciiAnd437sBelow)
{
	ASSERT_EQ(code_page_count, 17u);
	for (size_t p = 0; p < code_page_count; p++) {
		const code_page &page = code_pages[p];
		SCOPED_TRACE(page.iconv_name);
		EXPECT_EQ(code_page_find(page.number), &page);
		for (int code = 0x80; code < 0x100; code++) {
			uint32_t expected = iconv_character(page.iconv_name, (uint8_t)code);
			EXPECT_EQ(page.unicode[code], expected ? expected : 0x20) << "code " << code;
		}
		EXPECT_EQ(memcmp(page.unicode, cp437_unicode, 0x80 * sizeof(uint32_t)), 0);
	}
	EXPECT_EQ(code_pages[0].number, 437);
	EXPECT_EQ(code_page_find(999), nullptr);
}

}   // namespace
