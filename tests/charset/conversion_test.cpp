// The conversion into a code page, the same cases for each implementation
// (each test program links one): the code page's own table first, a
// transliteration for the commonest marks, '?' for the rest; and UTF-8
// decoded with its invalid and cut-off bytes told apart. The built-in tables
// are held against glibc's iconv for every character they might be asked.
#include <gtest/gtest.h>

#include <errno.h>
#include <iconv.h>
#include <locale.h>

#include <string>
#include <vector>

#include "code_page.h"
#include "conversion.h"

namespace {

// Transliteration follows the locale, as quorla's does: the one every Debian system has.
const bool locale_set = setlocale(LC_CTYPE, "C.UTF-8") != nullptr;

std::string encoded(const code_page &page, const std::vector<uint32_t> &characters)
{
	code_page_encoder *encoder = code_page_encoder_open(page);
	EXPECT_NE(encoder, nullptr);
	if (!encoder)
		return "<none>";
	std::string out;
	for (uint32_t character : characters) {
		uint8_t bytes[CODE_PAGE_ENCODED_MAX];
		size_t count = code_page_encode(*encoder, character, bytes);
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
};

// clang-format off
const encode_case encode_cases[] = {
	{"ASCII as itself, controls too", 437, {'a', 0x09, 0x0D, 0x7F}, "a\x09\x0D\x7F"},
	{"the code page's letters", 437, {0xE9, 0x03C0, 0xDF}, "\x82\xE3\xE1"},
	{"box lines", 866, {0x2554, 0x2550}, "\xC9\xCD"},
	{"Russian in 866", 866, {0x041F, 0x0440}, "\x8F\xE0"},
	// A character both a control's glyph and a code past ASCII draw takes the latter.
	{"section sign in 850", 850, {0xA7}, "\xF5"},
	{"only a control's glyph in 437", 437, {0xA7, 0x263A}, "\x15\x01"},
	{"dashes and dots", 437, {0x2014, 0x2013, 0x2026}, "---..."},
	{"quotation marks", 852, {0x201C, 0x201D, 0x2019}, "\"\"'"},
	{"the euro sign", 437, {0x20AC}, "EUR"},
	{"no look of its own", 437, {'a', 0xFEFF, 0x200B, 'b'}, "ab"},
	{"nothing to show it", 437, {0x4E2D, 0x1F600}, "??"},
	// Asked again after another character took its place in what is kept.
	{"the same character twice, far apart", 437, {0x2014, 0x2014 + 64, 0x2014}, "--?--"},
};
// clang-format on

TEST(Conversion, EncodesByTheTableThenTransliteratesThenMarks)
{
	ASSERT_TRUE(locale_set);
	for (const encode_case &c : encode_cases) {
		SCOPED_TRACE(c.name);
		EXPECT_EQ(encoded(*code_page_find(c.page), c.characters), c.expected);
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
	{"three and four bytes", 437, "\xE2\x95\x90\xE2\x80\x94\xF0\x9F\x98\x80\xEF\xBB\xBF.", 256, "\xCD--?.", 0},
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
	ASSERT_TRUE(locale_set);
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
	size_t left;   // bytes not taken
};

// clang-format off
const decode_case decode_cases[] = {
	{"all of it", "a\xD0\x94\xE2\x95\x90", 16, DECODE_ALL, {'a', 0x414, 0x2550}, 0},
	{"room for two", "abc", 2, DECODE_FULL, {'a', 'b'}, 1},
	{"an invalid byte", "a\xFF" "b", 16, DECODE_INVALID, {'a'}, 2},
	{"a surrogate", "\xED\xA0\x80", 16, DECODE_INVALID, {}, 3},
	{"cut off", "a\xE2\x95", 16, DECODE_INCOMPLETE, {'a'}, 2},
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

#ifdef BUILTIN_CONVERSION
// glibc's transliteration of one character into a code page; "?" when it has none.
std::string glibc_transliteration(const code_page &page, uint32_t character)
{
	iconv_t converter = iconv_open((std::string(page.iconv_name) + "//TRANSLIT").c_str(), "WCHAR_T");
	if (converter == (iconv_t)-1)
		return "<no converter>";
	char bytes[CODE_PAGE_ENCODED_MAX];
	char *in = (char *)&character, *out = bytes;
	size_t in_left = sizeof character, out_left = sizeof bytes;
	size_t done = iconv(converter, &in, &in_left, &out, &out_left);
	iconv(converter, nullptr, nullptr, &out, &out_left);
	iconv_close(converter);
	return done == (size_t)-1 || in_left ? "?" : std::string(bytes, (size_t)(out - bytes));
}

// Where the built-in tables transliterate a character the code page lacks, they
// give what glibc gives, in every code page, over Latin-1 and the general punctuation, letterlike and
// currency blocks, and the byte order mark.
TEST(BuiltinConversion, AgreesWithGlibcWhereverItKnowsAnAnswer)
{
	ASSERT_TRUE(locale_set);
	std::vector<uint32_t> characters;
	for (uint32_t c = 0xA0; c < 0x100; c++)
		characters.push_back(c);
	for (uint32_t c = 0x2000; c < 0x2150; c++)
		characters.push_back(c);
	characters.push_back(0xFEFF);
	size_t known = 0;
	for (size_t p = 0; p < code_page_count; p++) {
		const code_page &page = code_pages[p];
		for (uint32_t character : characters) {
			if (code_page_code(page, character) >= 0)
				continue;   // the table's answer, held against iconv with the tables
			std::string ours = encoded(page, {character});
			if (ours == "?")
				continue;
			known++;
			SCOPED_TRACE(std::string(page.iconv_name) + ", U+" + std::to_string(character));
			EXPECT_EQ(ours, glibc_transliteration(page, character));
		}
	}
	EXPECT_GT(known, code_page_count * 10);
}
#endif

}   // namespace
