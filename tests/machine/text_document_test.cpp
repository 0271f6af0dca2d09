// The text converter: UTF-8 text in, a code page with CR LF line ends, long
// lines wrapped and each row in the order it is seen out, however the source
// hands over its bytes and however the reader asks for them.
#include <gtest/gtest.h>

#include <errno.h>
#include <locale.h>
#include <string.h>

#include <string>
#include <vector>

#include "code_page.h"
#include "conversion.h"
#include "chunked_text.h"
#include "text_document.h"
#include "utf8.h"

namespace {

// The locale a text of no named character set is read in on Linux: the one
// every Debian system has. Windows reads such text in its ANSI code page,
// whatever the C library's locale.
#ifdef _WIN32
const bool locale_set = true;
#else
const bool locale_set = setlocale(LC_CTYPE, "C.UTF-8") != nullptr;
#endif

// True where the build reads character sets other than UTF-8 (glibc's iconv
// on Linux, the system's code pages on Windows); the built-in decoder of the
// web page reads UTF-8 alone. All put text in a code page by the same tables.
bool reads_other_charsets()
{
	text_decoder *decoder = text_decoder_open("ISO-8859-1");
	if (decoder)
		text_decoder_close(decoder);
	return decoder != nullptr;
}

// Reads the whole converted text in blocks of block bytes; a failure shows as
// "<fail>". No text grows more than fourfold, with room for its line ends: a
// converter that never ends is stopped there.
std::string convert_all(const std::string &text, size_t chunk, size_t block, const text_form &form = form_of(437),
			bool fail_at_end = false)
{
	chunked_source source = {text, chunk, 0, fail_at_end};
	text_document document;
	EXPECT_TRUE(locale_set);
	EXPECT_TRUE(text_document_open(document, form, read_chunk, &source));
	std::string out;
	std::vector<uint8_t> buffer(block);
	size_t bound = text.size() * 4 + 64;
	while (out.size() <= bound) {
		ssize_t count = text_document_read(document, buffer.data(), block);
		if (count < 0) {
			out += "<fail>";
			break;
		}
		if (count == 0)
			break;
		EXPECT_LE((size_t)count, block);
		out.append((const char *)buffer.data(), (size_t)count);
	}
	EXPECT_LE(out.size(), bound) << "the converter gave more than the text can make";
	text_document_close(document);
	return out;
}

struct conversion_case {
	const char *name;
	unsigned code_page;
	std::string text;
	std::string expected;
	bool other_charsets_only = false;   // what only a build that reads other character sets gives
};

// A case a line, with its comment above it.
// clang-format off
const conversion_case conversion_cases[] = {
	{"code page 437 letters", 437, "\xC3\xA9t\xC3\xA9 \xCF\x80 \xC3\x9F", "\x82t\x82 \xE3 \xE1"},
	{"box lines and shades", 437, "\xE2\x95\x94\xE2\x95\x90\xE2\x95\x97\xE2\x96\x91\xE2\x96\x88", "\xC9\xCD\xBB\xB0\xDB"},
	// Glyphs of the control codes, which iconv takes for controls: the table has them.
	{"437's own glyphs", 437, "\xC2\xA7 3 \xC2\xB6 \xE2\x99\xA5 \xE2\x96\xBA \xE2\x98\xBA \xE2\x96\xB2 \xE2\x8C\x82",
	 "\x15 3 \x14 \x03 \x10 \x01 \x1E \x7F"},
	{"transliterated", 437, "a\xE2\x80\x94" "b\xE2\x80\xA6", "a--b..."},
	// A character two cells wide keeps its two cells.
	{"no code, no transliteration", 437, "q\xE4\xB8\xAD" "r", "q??r"},
	{"a stand-in made up to two cells", 437, "\xEF\xBC\xA1|\xE3\x8E\x8F|", "A |kg|"},
	// A stand-in wider than its character is cut to its cells in a line that
	// draws boxes, wherever the box is, and only in that line.
	{"the euro sign in a table", 437, "\xE2\x94\x82 5 \xE2\x82\xAC \xE2\x94\x82\n5 \xE2\x82\xAC\n",
	 "\xB3 5 E \xB3\r\n5 EUR\r\n"},
	{"cut before the box", 437, "\xE2\x82\xAC\xE2\x80\x94\xC2\xA9 \xE2\x94\x8C\r\xE2\x80\x94", "E-C \xDA\r--"},
	{"LF", 437, "one\ntwo\n", "one\r\ntwo\r\n"},
	{"CR LF", 437, "one\r\ntwo\r\n", "one\r\ntwo\r\n"},
	{"lone CR", 437, "one\rtwo", "one\rtwo"},
	{"CR, then LF alone", 437, "a\r\rb\n\n", "a\r\rb\r\n\r\n"},
	// A byte order mark has no look of its own, at the start or anywhere.
	{"leading byte order mark", 437, "\xEF\xBB\xBFhi\n", "hi\r\n"},
	{"byte order mark alone", 437, "\xEF\xBB\xBF", ""},
	{"byte order mark inside", 437, "a\xEF\xBB\xBF" "b", "ab"},
	// One '?' for each malformed sequence: the longest start of a well-formed character, else a byte.
	{"invalid bytes", 437, "a\xFF" "b\xC3(c", "a?b?(c"},
	{"a character's start, then another", 437, "a\xE2\x82" "b\xF0\x9F\x98\xC3\xA9", "a?b?\x82"},
	{"character cut off at the end", 437, "ab\xE2\x95", "ab?"},
	{"surrogates and overlong forms", 437, "\xED\xA0\x80|\xC0\xAF|\xE0\x80\xAF", "???|??|???"},
	{"past U+10FFFF", 437, "a\xF4\x90\x80\x80" "b", "a????b"},
	{"past the plane, two cells wide", 437, "a\xF0\x9F\x98\x80" "b\xF0\x9F\x98\x80", "a??b??"},
	{"empty", 437, "", ""},
	{"control codes as they are", 437, "\t\x1A\x7F", "\t\x1A\x7F"},
	{"Russian in 866", 866, "\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82, \xD0\xBC\xD0\xB8\xD1\x80!",
	 "\x8F\xE0\xA8\xA2\xA5\xE2, \xAC\xA8\xE0!"},
	{"Greek in 737", 737, "\xCE\x95\xCE\xBB\xCE\xBB\xCE\xB7\xCE\xBD\xCE\xB9\xCE\xBA\xCE\xAC", "\x84\xA2\xA2\x9E\xA4\xA0\xA1\xE1"},
	{"Polish in 852", 852, "Za\xC5\xBC\xC3\xB3\xC5\x82\xC4\x87 g\xC4\x99\xC5\x9Bl\xC4\x85",
	 "Za\xBE\xA2\x88\x86 g\xA9\x98l\xA5"},
	{"what 866 lacks transliterated", 866, "caf\xC3\xA9", "cafe"},
	{"box lines in 866 too", 866, "\xE2\x95\x90", "\xCD"},
	// A character both a control's glyph and a code past ASCII draw takes the latter.
	{"section sign in 850", 850, "\xC2\xA7", "\xF5"},
};
// clang-format on

// Every case comes out the same whether the source hands over one byte at a
// time or all at once, and whether the reader asks for one byte or a block.
TEST(TextDocument, ConvertsEveryCaseAcrossAnySplit)
{
	bool others = reads_other_charsets();
	for (const conversion_case &c : conversion_cases) {
		if (c.other_charsets_only && !others)
			continue;
		for (size_t chunk : {1, 2, 3, 1 << 20}) {
			for (size_t block : {1, 2, 5, 16384}) {
				SCOPED_TRACE(std::string(c.name) + ", chunk " + std::to_string(chunk) + ", block " +
					     std::to_string(block));
				EXPECT_EQ(convert_all(c.text, chunk, block, form_of(c.code_page)), c.expected);
			}
		}
	}
}

std::string repeat(const std::string &piece, size_t times)
{
	std::string all;
	for (size_t i = 0; i < times; i++)
		all += piece;
	return all;
}

struct wrap_case {
	const char *name;
	std::string text;
	std::string wrapped;   // with wrap
	std::string cut;       // without: the lines as they are
};

const std::string a79 = std::string(79, 'a'), a80 = std::string(80, 'a');

const wrap_case wrap_cases[] = {
	{"79 columns", a79 + "\n", a79 + "\r\n", a79 + "\r\n"},
	{"80 columns", a80 + "\n", a80 + "\r\n", a80 + "\r\n"},
	{"81 columns, one word", a80 + "b\n", a80 + "\r\nb\r\n", a80 + "b\r\n"},
	{"81 columns at a blank", a79 + " b\n", a79 + " \r\nb\r\n", a79 + " b\r\n"},
	{"a blank past the row is the break", a80 + " b\n", a80 + "\r\nb\r\n", a80 + " b\r\n"},
	{"broken after the last blank", "one two " + std::string(75, 'x') + "\n",
	 "one two \r\n" + std::string(75, 'x') + "\r\n", "one two " + std::string(75, 'x') + "\r\n"},
	{"a word longer than the row", "hi " + std::string(170, 'w') + " end\n",
	 "hi \r\n" + std::string(80, 'w') + "\r\n" + std::string(80, 'w') + "\r\n" + std::string(10, 'w') + " end\r\n",
	 "hi " + std::string(170, 'w') + " end\r\n"},
	{"5,000 columns", repeat("word ", 1000) + "\n",
	 repeat(repeat("word ", 16) + "\r\n", 62) + repeat("word ", 8) + "\r\n", repeat("word ", 1000) + "\r\n"},
	// A tab takes three cells: 26 tabs fill 78, the 27th would reach 81.
	{"tabs count three cells", repeat("\t", 27) + "x\n", repeat("\t", 26) + "\r\nx\r\n",
	 repeat("\t", 27) + "x\r\n"},
	{"a tab after 78 columns", std::string(78, 'a') + "\tb\n", std::string(78, 'a') + "\r\nb\r\n",
	 std::string(78, 'a') + "\tb\r\n"},
	{"CR LF lines", a80 + "b\r\n" + a79 + "\r\n", a80 + "\r\nb\r\n" + a79 + "\r\n", a80 + "b\r\n" + a79 + "\r\n"},
	{"a lone CR ends the row", a79 + "\r" + a79 + "\n", a79 + "\r" + a79 + "\r\n", a79 + "\r" + a79 + "\r\n"},
	{"wide characters count one cell each", repeat("\xD0\xB4", 81), repeat("\xA4", 80) + "\r\n\xA4",
	 repeat("\xA4", 81)},
	{"the text ends inside a long row", a80 + "bc", a80 + "\r\nbc", a80 + "bc"},
};

// The bytes that draw these characters (UTF-8) in a code page, by its table.
std::string in_page(unsigned number, const std::string &text)
{
	const code_page &page = *code_page_find(number);
	std::string bytes;
	for (size_t at = 0; at < text.size();) {
		uint32_t character;
		size_t taken;
		EXPECT_EQ(utf8_decode((const uint8_t *)text.data() + at, text.size() - at, character, taken),
			  UTF8_CHARACTER);
		int code = character < 0x80 ? (int)character : code_page_code(page, character);
		EXPECT_GE(code, 0) << "no code for U+" << std::hex << character;
		bytes += (char)code;
		at += taken;
	}
	return bytes;
}

struct order_case {
	const char *name;
	unsigned code_page;
	std::string text;
	std::string seen;   // UTF-8, as the row is seen left to right
	bool wrap;
};

const std::string shalom = "\u05E9\u05DC\u05D5\u05DD", shalom_seen = "\u05DD\u05D5\u05DC\u05E9";

std::string words(const std::string &word, size_t count)
{
	std::string all = word;
	for (size_t i = 1; i < count; i++)
		all += " " + word;
	return all;
}

// The rows as fribidi sees them (its visual order, its shaping and mirroring),
// contextual forms 864 lacks as the forms of the same letters it has.
const order_case order_cases[] = {
	{"a Hebrew line turned round", 862, "\u05E9\u05DC\u05D5\u05DD \u05E2\u05D5\u05DC\u05DD\n",
	 "\u05DD\u05DC\u05D5\u05E2 \u05DD\u05D5\u05DC\u05E9\r\n", true},
	{"numbers and a Latin word left to right inside it", 862, "\u05D2\u05E8\u05E1\u05D4 2.5 \u05E9\u05DC quorla\n",
	 "quorla \u05DC\u05E9 2.5 \u05D4\u05E1\u05E8\u05D2\r\n", true},
	{"brackets and > mirrored", 862, "(" + shalom + ") [\u05DB\u05DF]\n5 > 3 " + shalom + "\n",
	 "[\u05DF\u05DB] (" + shalom_seen + ")\r\n" + shalom_seen + " 3 < 5\r\n", true},
	{"a Hebrew word inside a Latin line", 862, "say " + shalom + " now\n", "say " + shalom_seen + " now\r\n", true},
	{"each line its own direction", 862, "a b\n" + shalom + " x\rc d\n", "a b\r\nx " + shalom_seen + "\rc d\r\n",
	 true},
	// 16 words fill the first row; the blank it broke at would be seen first.
	{"each wrapped row turned round, less its blank", 862, words(shalom, 20) + "\n",
	 words(shalom_seen, 16) + "\r\n" + words(shalom_seen, 4) + "\r\n", true},
	{"without wrap, the row on screen turned round", 862, words(shalom, 20) + "\n",
	 " " + words(shalom_seen, 16) + words(shalom_seen, 4) + "\r\n", false},
	{"Arabic letters joined, lam and alef as one", 864, "\u0633\u0644\u0627\u0645\n", "\uFEE1\uFEFC\uFEB3\r\n",
	 true},
	{"a final form 864 lacks as the isolated one", 864, "\u0628\u0628\n", "\uFE8F\uFE91\r\n", true},
	{"a letter 864 lacks as the one it looks like", 864, "\u0625\u0644\u0649\n", "\uFEF0\uFEDF\uFE8D\r\n", true},
	{"Arabic digits left to right, medial forms as initial ones", 864,
	 "\u0639\u062F\u062F \u0661\u0662\u0663 \u0643\u0628\u064A\u0631\n",
	 "\uFEAD\uFEF3\uFE91\uFEDB \u0661\u0662\u0663 \uFEA9\uFEA9\uFECB\r\n", true},
	{"Latin untouched", 437, "plain (text) 1 > 0\n", "plain (text) 1 > 0\r\n", true},
};

// Each row is put in the order it is seen, after the line is wrapped in the
// order it is read, however the text is split.
TEST(TextDocument, PutsEachRowInTheOrderItIsSeen)
{
	for (const order_case &c : order_cases) {
		for (size_t chunk : {1, 3, 1 << 20}) {
			for (size_t block : {1, 16384}) {
				SCOPED_TRACE(std::string(c.name) + ", chunk " + std::to_string(chunk) + ", block " +
					     std::to_string(block));
				EXPECT_EQ(convert_all(c.text, chunk, block, form_of(c.code_page, c.wrap)),
					  in_page(c.code_page, c.seen));
			}
		}
	}
}

// Long lines are broken at their last blank within 80 columns, or at 80, the
// same however the text is split; without wrap they are kept whole.
TEST(TextDocument, WrapsLongLinesAtTheLastBlankAcrossAnySplit)
{
	for (const wrap_case &c : wrap_cases) {
		for (size_t chunk : {1, 7, 1 << 20}) {
			for (size_t block : {1, 3, 16384}) {
				SCOPED_TRACE(std::string(c.name) + ", chunk " + std::to_string(chunk) + ", block " +
					     std::to_string(block));
				EXPECT_EQ(convert_all(c.text, chunk, block, form_of(866)), c.wrapped);
				EXPECT_EQ(convert_all(c.text, chunk, block, form_of(866, false)), c.cut);
			}
		}
	}
}

// A document longer than the converter's buffers: every line end, and every
// character whose bytes straddle a buffer's edge, comes through whole.
TEST(TextDocument, LongTextKeepsEveryCharacterAtBufferEdges)
{
	std::string text, expected;
	for (int i = 0; i < 20000; i++) {
		text += i % 3 ? "\xE2\x94\x80\n" : "\xC3\xA9x\n";
		expected += i % 3 ? "\xC4\r\n" : "\x82x\r\n";
	}
	EXPECT_EQ(convert_all(text, 4093, 16384), expected);
	EXPECT_EQ(convert_all(text, 1 << 20, 1000), expected);
	// One line of 100,000 columns: a row wrapped at every 80th byte, whatever the buffers' edges.
	std::string line(100000, 'z'), rows;
	for (size_t at = 0; at < line.size(); at += 80)
		rows += line.substr(at, 80) + (at + 80 < line.size() ? "\r\n" : "");
	EXPECT_EQ(convert_all(line, 4093, 16384), rows);
}

// Runs of ASCII and characters of two, three and four bytes that straddle the
// edges of the converter's buffers (4 KB of the code page, 16 KB of input) come through whole.
TEST(TextDocument, RunsAndCharactersAcrossBlockEdges)
{
	struct piece {
		const char *utf8, *code;
	};
	const piece pieces[] = {
		{"\xD0\x94", "\x84"}, {"\xE2\x95\x90", "\xCD"}, {"\xF0\x9F\x98\x80", "??"}, {"\xC3", "?"}};
	for (size_t before : {4093, 4095, 4096, 16381, 16382, 16383, 16384, 16385}) {
		for (const piece &p : pieces) {
			SCOPED_TRACE("after " + std::to_string(before) + " bytes: " + p.code);
			std::string text, expected;
			for (int i = 0; i < 3; i++) {
				text += std::string(before, 'a') + p.utf8;
				expected += std::string(before, 'a') + p.code;
			}
			// Compared as truths: a difference would print three runs of 16 KB.
			EXPECT_TRUE(convert_all(text + "\n", 1 << 20, 16384, form_of(866, false)) == expected + "\r\n");
			EXPECT_TRUE(convert_all(text, 5000, 4096, form_of(866, false)) == expected);
		}
	}
}

// Whether a line draws boxes is decided by the whole line, wherever its box is
// and however the buffers split it: a box behind a wider transliteration
// across many blocks, or one ahead of it within the 16 KB looked at; a box
// further ahead than that, or in another line, leaves it whole.
TEST(TextDocument, CutsWiderTransliterationsByTheBoxesOfTheirLine)
{
	const std::string euro = "\xE2\x82\xAC", box = "\xE2\x94\x82", a10k(10000, 'a'), a20k(20000, 'a');
	struct cut_case {
		const char *name;
		std::string text, expected;
	};
	const cut_case cases[] = {
		{"a box far behind", box + a20k + euro, "\xB3" + a20k + "E"},
		{"a box ahead", euro + a10k + box, "E" + a10k + "\xB3"},
		{"a box ahead past what is looked at", euro + a20k + box, "EUR" + a20k + "\xB3"},
		{"a box in the line before", box + "\n" + euro + a10k, "\xB3\r\nEUR" + a10k},
		{"a box in the line after", euro + a10k + "\r" + box, "EUR" + a10k + "\r\xB3"},
	};
	for (const cut_case &c : cases) {
		SCOPED_TRACE(c.name);
		for (size_t chunk : {1 << 20, 4093, 61, 1}) {
			SCOPED_TRACE("chunks of " + std::to_string(chunk));
			EXPECT_TRUE(convert_all(c.text, chunk, 4096, form_of(437, false)) == c.expected);
		}
	}
}

// The bytes served before the source fails count; the failure shows at the next read.
TEST(TextDocument, SourceFailureAfterTheBytesGiven)
{
	EXPECT_EQ(convert_all("ab\n", 1 << 20, 16384, form_of(437), true), "ab\r\n<fail>");
	EXPECT_EQ(convert_all("", 1, 16, form_of(437), true), "<fail>");
}

// Text in another character set, named as iconv names it.
TEST(TextDocument, OtherCharacterSet)
{
	if (!reads_other_charsets())
		GTEST_SKIP() << "this build reads UTF-8 text only";
	chunked_source source = {"caf\xE9\n", 1 << 20, 0, false};
	text_document document;
	text_form form = form_of(437);
	form.charset = "ISO-8859-1";
	ASSERT_TRUE(text_document_open(document, form, read_chunk, &source));
	uint8_t buffer[16];
	ssize_t count = text_document_read(document, buffer, sizeof buffer);
	EXPECT_EQ(std::string((const char *)buffer, count > 0 ? (size_t)count : 0), "caf\x82\r\n");
	text_document_close(document);
	form.charset = "NO-SUCH-CHARSET";
	EXPECT_FALSE(text_document_open(document, form, read_chunk, &source));
	EXPECT_EQ(errno, EINVAL);
}

// The characters of a first block, as the choice of code page reads them.
TEST(TextDocument, CharactersOfABlock)
{
	std::vector<uint32_t> characters;
	ASSERT_TRUE(text_characters("UTF-8",
				    (const uint8_t *)"a\xD0\x94\xFF"
						     "b\xE2\x95",
				    7, 100, characters));
	EXPECT_EQ(characters, (std::vector<uint32_t>{'a', 0x414, '?', 'b'}));
	characters.clear();
	ASSERT_TRUE(text_characters("UTF-8", (const uint8_t *)"abcdef", 6, 3, characters));
	EXPECT_EQ(characters.size(), 3u);
}

}   // namespace
