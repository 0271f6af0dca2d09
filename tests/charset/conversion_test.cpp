// The conversion into a code page, the same cases for each implementation
// (each test program links one): the code page's own table first, glibc's
// transliteration from the tables, '?' for each cell of the rest; and UTF-8
// decoded with its invalid and cut-off bytes told apart, a malformed sequence
// measured as one. Where glibc is, the encoder is held against its iconv for
// every character of the first two planes in every code page.
#include <gtest/gtest.h>

#include <errno.h>
#include <locale.h>
#ifdef AGAINST_GLIBC
#include <iconv.h>
#include <wchar.h>
#endif

#include <string>
#include <vector>

#include "code_page.h"
#include "conversion.h"

namespace {

// Transliteration follows the locale, as quorla's does: the one every Debian system has.
const bool locale_set = setlocale(LC_CTYPE, "C.UTF-8") != nullptr;
// The locale the conversion follows is in force: iconv's transliteration
// follows it, the built-in tables none (and Windows has no C.UTF-8).
#ifdef BUILTIN_CONVERSION
const bool conversion_locale_set = true;
#else
const bool conversion_locale_set = locale_set;
#endif

std::string encoded(const code_page &page, const std::vector<uint32_t> &characters, bool narrow = false)
{
	code_page_encoder *encoder = code_page_encoder_open(page);
	EXPECT_NE(encoder, nullptr);
	if (!encoder)
		return "<none>";
	std::string out;
	for (uint32_t character : characters) {
		uint8_t bytes[CODE_PAGE_ENCODED_MAX];
		size_t count = code_page_encode(*encoder, character, bytes, narrow);
		EXPECT_LE(count, (size_t)CODE_PAGE_ENCODED_MAX);
		out.append((const char *)bytes, count);
	}
	code_page_encoder_close(encoder);
	return out;
}

struct encode_case {
	const char *name;
	unsigned page;
	std::vector<uint32_t> characters;
	std::string expected;
	std::string narrow;   // as a line that draws boxes has it; empty: the same
	size_t missing;       // characters of them that had no glyph
};

// clang-format off
const encode_case encode_cases[] = {
	{"ASCII as itself, controls too", 437, {'a', 0x09, 0x0D, 0x7F}, "a\x09\x0D\x7F", "", 0},
	{"the code page's letters", 437, {0xE9, 0x03C0, 0xDF}, "\x82\xE3\xE1", "", 0},
	{"box lines", 866, {0x2554, 0x2550}, "\xC9\xCD", "", 0},
	{"Russian in 866", 866, {0x041F, 0x0440}, "\x8F\xE0", "", 0},
	// A character both a control's glyph and a code past ASCII draw takes the latter.
	{"section sign in 850", 850, {0xA7}, "\xF5", "", 0},
	{"only a control's glyph in 437", 437, {0xA7, 0x263A}, "\x15\x01", "", 0},
	// A stand-in wider than its character is cut to a letter or digit of it where it can be.
	{"dashes and dots", 437, {0x2014, 0x2013, 0x2026}, "---...", "--.", 0},
	{"quotation marks", 852, {0x201C, 0x201D, 0x2019}, "\"\"'", "", 0},
	{"the euro sign", 437, {0x20AC, 0x00A9}, "EUR(C)", "EC", 0},
	{"the euro sign where the page has it", 858, {0x20AC}, "\xD5", "", 0},
	{"no look of its own", 437, {'a', 0xFEFF, 0x200B, 'b'}, "ab", "", 0},
	// Two cells wide: two '?', a narrower stand-in made up with a blank, one as wide as itself.
	{"nothing to show it", 437, {0x4E2D, 0x1F600, 0x0371}, "?????", "", 3},
	{"wide stand-ins", 437, {0xFF21, 0x338F}, "A kg", "", 0},
	// Asked again after another character took its place in what is kept.
	{"the same character twice, far apart", 437, {0x2014, 0x2014 + 64, 0x2014}, "--?--", "-?-", 1},
};
// clang-format on

TEST(Conversion, EncodesByTheTableThenTransliteratesThenMarks)
{
	ASSERT_TRUE(conversion_locale_set);
	for (const encode_case &c : encode_cases) {
		SCOPED_TRACE(c.name);
		const code_page &page = *code_page_find(c.page);
		EXPECT_EQ(encoded(page, c.characters), c.expected);
		EXPECT_EQ(encoded(page, c.characters, true), c.narrow.empty() ? c.expected : c.narrow);
		code_page_encoder *encoder = code_page_encoder_open(page);
		ASSERT_NE(encoder, nullptr);
		for (uint32_t character : c.characters) {
			uint8_t bytes[CODE_PAGE_ENCODED_MAX];
			code_page_encode(*encoder, character, bytes);
		}
		EXPECT_EQ(code_page_encoder_missing(*encoder), c.missing);
		code_page_encoder_close(encoder);
	}
}

struct utf8_case {
	const char *name;
	unsigned page;
	std::string bytes;
	size_t room;   // bytes the output takes
	std::string expected;
	size_t left;   // bytes not taken
};

// clang-format off
const utf8_case utf8_cases[] = {
	{"ASCII runs and letters", 866, "Hi, \xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82 and more ASCII", 256,
	 "Hi, \x8F\xE0\xA8\xA2\xA5\xE2 and more ASCII", 0},
	{"three and four bytes", 437, "\xE2\x95\x90\xF0\x9F\x98\x80\xEF\xBB\xBF.", 256, "\xCD??.", 0},
	// A stand-in wider than its character is cut or not by its line: the caller's to say.
	{"a wider stand-in", 437, "a\xE2\x80\x94" "b", 256, "a", 4},
	// What is not well-formed is left, whole, to the decoder.
	{"an invalid byte", 437, "ab\xFF" "cd", 256, "ab", 3},
	{"a surrogate", 437, "a\xED\xA0\x80", 256, "a", 3},
	{"an overlong form", 437, "a\xE0\x80\x80", 256, "a", 3},
	{"past U+10FFFF", 437, "a\xF4\x90\x80\x80", 256, "a", 4},
	{"cut off at the end", 866, "\xD0\x94\xF0\x9F\x98", 256, "\x84", 3},
	// It stops where one more character might not fit.
	{"room for an ASCII run", 437, std::string(40, 'a') + "\xC3\xA9", 24, std::string(16, 'a'), 26},
	{"room for a letter", 437, "a\xC3\xA9", 16, "a", 2},
	{"no room", 437, "abc", 15, "", 3},
};
// clang-format on

// The encoder's own loop over UTF-8 puts each well-formed character as
// code_page_encode does, ASCII in runs, and stops where the decoder must read.
TEST(Conversion, EncodesWellFormedUtf8AndStopsAtTheRest)
{
	ASSERT_TRUE(conversion_locale_set);
	for (const utf8_case &c : utf8_cases) {
		SCOPED_TRACE(c.name);
		code_page_encoder *encoder = code_page_encoder_open(*code_page_find(c.page));
		ASSERT_NE(encoder, nullptr);
		const uint8_t *in = (const uint8_t *)c.bytes.data();
		size_t in_left = c.bytes.size();
		std::vector<uint8_t> room(c.room);
		uint8_t *out = room.data();
		size_t out_left = room.size();
		code_page_encode_utf8(*encoder, in, in_left, out, out_left);
		EXPECT_EQ(std::string((const char *)room.data(), (size_t)(out - room.data())), c.expected);
		EXPECT_EQ(in_left, c.left);
		EXPECT_EQ(in, (const uint8_t *)c.bytes.data() + c.bytes.size() - c.left);
		EXPECT_EQ(out_left, c.room - c.expected.size());
		code_page_encoder_close(encoder);
	}
}

struct decode_case {
	const char *name;
	std::string bytes;
	size_t room;   // characters the output takes
	decode_stop stop;
	std::vector<uint32_t> characters;
	size_t left;        // bytes not taken
	size_t malformed;   // of them, those one '?' stands for
};

// A malformed sequence is the longest start of a well-formed character, at least a byte.
// clang-format off
const decode_case decode_cases[] = {
	{"all of it", "a\xD0\x94\xE2\x95\x90", 16, DECODE_ALL, {'a', 0x414, 0x2550}, 0, 0},
	{"room for two", "abc", 2, DECODE_FULL, {'a', 'b'}, 1, 0},
	{"an invalid byte", "a\xFF" "b", 16, DECODE_INVALID, {'a'}, 2, 1},
	{"a continuation alone", "\x80\x80", 16, DECODE_INVALID, {}, 2, 1},
	{"a start, then a letter", "a\xE2\x82" "b", 16, DECODE_INVALID, {'a'}, 3, 2},
	{"four bytes' start", "\xF0\x9F\x98" "b", 16, DECODE_INVALID, {}, 4, 3},
	{"a surrogate", "\xED\xA0\x80", 16, DECODE_INVALID, {}, 3, 1},
	{"an overlong form", "\xE0\x80\xAF", 16, DECODE_INVALID, {}, 3, 1},
	{"an overlong form of two bytes", "\xC0\xAF", 16, DECODE_INVALID, {}, 2, 1},
	{"past U+10FFFF", "\xF4\x90\x80\x80", 16, DECODE_INVALID, {}, 4, 1},
	{"cut off", "a\xE2\x95", 16, DECODE_INCOMPLETE, {'a'}, 2, 2},
};
// clang-format on

TEST(Conversion, DecodesUtf8AndSaysWhereItStopped)
{
	for (const decode_case &c : decode_cases) {
		SCOPED_TRACE(c.name);
		text_decoder *decoder = text_decoder_open("UTF-8");
		ASSERT_NE(decoder, nullptr);
		const uint8_t *in = (const uint8_t *)c.bytes.data();
		size_t in_left = c.bytes.size();
		std::vector<uint32_t> room(c.room);
		uint32_t *out = room.data();
		size_t out_left = room.size();
		EXPECT_EQ(text_decoder_decode(*decoder, in, in_left, out, out_left), c.stop);
		EXPECT_EQ(std::vector<uint32_t>(room.data(), out), c.characters);
		EXPECT_EQ(in_left, c.left);
		EXPECT_EQ(in, (const uint8_t *)c.bytes.data() + c.bytes.size() - c.left);
		EXPECT_EQ(out_left, c.room - c.characters.size());
		if (c.malformed)
			EXPECT_EQ(text_decoder_malformed(*decoder, in, in_left), c.malformed);
		EXPECT_EQ(text_decoder_flush(*decoder, room.data(), room.size()), 0u);
		text_decoder_close(decoder);
	}
	// The locale's character set, which is UTF-8 here, and one that cannot be read.
	text_decoder *locale = text_decoder_open(nullptr);
	EXPECT_NE(locale, nullptr);
	text_decoder_close(locale);
	errno = 0;
	EXPECT_EQ(text_decoder_open("NO-SUCH-CHARSET"), nullptr);
	EXPECT_EQ(errno, EINVAL);
}

#ifdef AGAINST_GLIBC
// glibc's transliteration of one character into a code page, as the encoder
// puts it: '?' for each cell where it has none (or only its mark for that, a
// '?' alone), one made up with blanks to two cells for a wide character.
std::string glibc_encoding(iconv_t converter, uint32_t character)
{
	int cells = wcwidth((wchar_t)character) == 2 ? 2 : 1;
	char bytes[64];
	char *in = (char *)&character, *out = bytes;
	size_t in_left = sizeof character, out_left = sizeof bytes;
	size_t done = iconv(converter, &in, &in_left, &out, &out_left);
	iconv(converter, nullptr, nullptr, &out, &out_left);
	iconv(converter, nullptr, nullptr, nullptr, nullptr);
	std::string text(bytes, (size_t)(out - bytes));
	if (done == (size_t)-1 || in_left || text == "?")
		return std::string((size_t)cells, '?');
	if (!text.empty() && text.size() < (size_t)cells)
		text.resize((size_t)cells, ' ');
	return text;
}

// Every character of the first two planes that a code page's table lacks
// becomes what glibc's iconv makes of it, in every code page: the tables made
// at build time are glibc's, wherever the encoder runs.
TEST(Conversion, GivesGlibcsTransliterationForEveryCharacter)
{
	ASSERT_TRUE(locale_set);
	for (size_t p = 0; p < code_page_count; p++) {
		const code_page &page = code_pages[p];
		SCOPED_TRACE(page.iconv_name);
		iconv_t converter = iconv_open((std::string(page.iconv_name) + "//TRANSLIT").c_str(), "WCHAR_T");
		ASSERT_NE(converter, (iconv_t)-1);
		code_page_encoder *encoder = code_page_encoder_open(page);
		ASSERT_NE(encoder, nullptr);
		size_t differ = 0;
		for (uint32_t character = 0x80; character < 0x20000 && differ < 10; character++) {
			if ((character >= 0xD800 && character <= 0xDFFF) || code_page_code(page, character) >= 0)
				continue;
			uint8_t bytes[CODE_PAGE_ENCODED_MAX];
			std::string ours((const char *)bytes, code_page_encode(*encoder, character, bytes));
			std::string expected = glibc_encoding(converter, character);
			if (ours != expected) {
				ADD_FAILURE() << "U+" << std::hex << character << ": " << ours << " for " << expected;
				differ++;
			}
		}
		code_page_encoder_close(encoder);
		iconv_close(converter);
	}
}
#endif

}   // namespace
