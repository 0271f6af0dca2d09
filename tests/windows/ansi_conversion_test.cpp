// Text in the Windows code pages, and text of no named character set in the
// ANSI code page: the same characters as the UTF-8 that spells them, however
// the source hands over its bytes.
#include <gtest/gtest.h>

#include <errno.h>
#include <stdlib.h>
#include <windows.h>

#include <string>
#include <vector>

#include "ansi_conversion_windows.h"
#include "chunked_text.h"
#include "text_document.h"

namespace {

// The whole text read in charset (null: the ANSI code page's) into code page
// number, handed over chunk bytes at a time; "<not opened>" where it cannot be.
std::string convert(const char *charset, const std::string &text, unsigned number, size_t chunk = 1 << 20)
{
	chunked_source source = {text, chunk, 0, false};
	text_form form = form_of(number);
	form.charset = charset;
	text_document document;
	if (!text_document_open(document, form, read_chunk, &source))
		return "<not opened>";
	std::string out = read_to_end(document);
	text_document_close(document);
	return out;
}

struct page_case {
	const char *charset;
	std::string bytes;
	std::string utf8;   // the same characters, or '?' for each malformed sequence
	unsigned code_page;
};

const std::string privet_866 = "\x8F\xE0\xA8\xA2\xA5\xE2";

// clang-format off
const page_case page_cases[] = {
	{"CP1251", "\xCF\xF0\xE8\xE2\xE5\xF2\n", "Привет\n", 866},
	{"windows-1252", "caf\xE9 \x80 \x93x\x94\n", "café € “x”\n", 437},
	{"KOI8-R", "\xF0\xD2\xC9\xD7\xC5\xD4\n", "Привет\n", 866},
	{"koi8-u", "\xA4\xA6\n", "єі\n", 866},
	{"ISO-8859-5", "\xBF\xE0\xD8\xD2\xD5\xE2\n", "Привет\n", 866},
	{"ISO-8859-15", "\xA4 \xE9\n", "€ é\n", 850},
	{"CP850", "\x82\xD0\n", "éð\n", 850},
	{"CP437", "\xC9\xCD\xBB\n", "╔═╗\n", 437},
	// Two bytes a character: a lead byte, its trail, and one cut off where the text ends.
	{"CP932", "\x84\xA1\x84\x9F\x83\xCE a\n", "┌─π a\n", 437},
	{"CP936", "\xA6\xD0 \xA9\xA4\n", "π ─\n", 437},
	{"CP932", "x\x81\x20y\n", "x? y\n", 437},
	{"CP936", "ab\xC4", "ab?", 437},
	{"CP1252", "", "", 437},
};
// clang-format on

// Each named page reads as its UTF-8 does, whether its bytes come one at a time or at once.
TEST(WindowsCodePages, NamedPagesReadAsTheirUtf8)
{
	for (const page_case &c : page_cases) {
		std::string expected = convert("UTF-8", c.utf8, c.code_page);
		for (size_t chunk : {1, 2, 1 << 20}) {
			SCOPED_TRACE(std::string(c.charset) + " " + c.utf8 + ", chunk " + std::to_string(chunk));
			EXPECT_EQ(convert(c.charset, c.bytes, c.code_page, chunk), expected);
		}
	}
	// The brief's own pair, against bytes written out.
	EXPECT_EQ(convert("CP1251", "\xCF\xF0\xE8\xE2\xE5\xF2", 866), privet_866);
	EXPECT_EQ(convert("CP1252", "caf\xE9", 437), "caf\x82");
}

// Which names open, and which ANSI code pages read as UTF-8, exactly as Linux reads it.
TEST(WindowsCodePages, NamesAndTheAnsiCodePage)
{
	const struct {
		const char *charset;
		unsigned ansi_code_page;
		bool opens, utf8;
	} cases[] = {
		{nullptr, 65001, true, true},
		{"", 65001, true, true},
		{nullptr, 1252, true, false},
		{"", 932, true, false},
		{"utf-8", 1251, true, true},
		{"ANSI_X3.4-1968", 1251, true, true},
		{"CP65001", 1251, true, true},
		{"Cp1250", 65001, true, false},
		{"WINDOWS-1258", 65001, true, false},
		{"iso8859-2", 65001, true, false},
		{"CP949", 65001, true, false},
		// No such page, a page of more than two bytes a character, and no such names.
		{"CP54936", 1252, false, false},
		{"CP65000", 1252, false, false},
		{"ISO-8859-12", 1252, false, false},
		{"WINDOWS-437", 1252, false, false},
		{"CP0", 1252, false, false},
		{"CP", 1252, false, false},
		{"CP1252x", 1252, false, false},
		{"LATIN-9", 1252, false, false},
		{"UTF-16", 1252, false, false},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(std::string(c.charset ? c.charset : "(null)") + " in ANSI code page " +
			     std::to_string(c.ansi_code_page));
		errno = 0;
		text_decoder *decoder = text_decoder_open_in(c.charset, c.ansi_code_page);
		EXPECT_EQ(decoder != nullptr, c.opens);
		if (!decoder) {
			EXPECT_EQ(errno, EINVAL);
			continue;
		}
		EXPECT_EQ(text_decoder_reads_utf8(*decoder), c.utf8);
		text_decoder_close(decoder);
	}
}

// Text of no named character set, in the ANSI code page wine has from the
// locale (1252 in C.UTF-8; the tests in other locales say which they expect).
TEST(WindowsCodePages, TextOfNoNamedCharset)
{
	const char *expected_page = getenv("QUORLA_EXPECTED_ANSI_CODE_PAGE");
	if (expected_page) {
		ASSERT_EQ(GetACP(), strtoul(expected_page, nullptr, 10));
	}
	const struct {
		unsigned ansi_code_page;
		std::string bytes, utf8;
		unsigned code_page;
	} cases[] = {
		{1252, "caf\xE9\n", "café\n", 437},
		{1251, "\xCF\xF0\xE8\xE2\xE5\xF2\n", "Привет\n", 866},
		{932, "\x93\xFA\x96\x7B x\n", "日本 x\n", 437},
	};
	for (const auto &c : cases) {
		if (c.ansi_code_page != GetACP())
			continue;
		for (size_t chunk : {1, 1 << 20})
			EXPECT_EQ(convert(nullptr, c.bytes, c.code_page, chunk), convert("UTF-8", c.utf8, c.code_page));
		return;
	}
	GTEST_SKIP() << "no text here in ANSI code page " << GetACP();
}

}
