// The page's lines of a text document against what the text converter serves
// the reader: each line ends where the served text has its CR, and holds the
// characters the served line shows, as they were written; however the text's
// bytes come in, and with the served bytes the same as without the lines.
#include <gtest/gtest.h>

#include <locale.h>
#include <string.h>

#include <algorithm>
#include <string>
#include <vector>

#include "chunked_text.h"
#include "code_page.h"
#include "conversion.h"
#include "text_document.h"
#include "web_lines.h"

namespace {

const bool locale_set = setlocale(LC_CTYPE, "C.UTF-8") != nullptr;

std::string served_text(const std::string &text, const text_form &form, size_t chunk = SIZE_MAX)
{
	chunked_source source = {text, chunk, 0, false};
	text_document document;
	EXPECT_TRUE(text_document_open(document, form, read_chunk, &source));
	std::string out = read_to_end(document);
	text_document_close(document);
	return out;
}

// The lines of text served in form, its bytes given chunk at a time; served, what is served meanwhile.
std::vector<document_line> lines_of(const std::string &text, text_form form, size_t chunk,
				    std::string *served = nullptr)
{
	document_lines lines;
	lines.watch(form);
	std::string out = served_text(text, form, chunk);
	if (served)
		*served = out;
	return std::vector<document_line>(lines.lines.begin(), lines.lines.end());
}

// The line's characters as the code page shows them, sorted: what a row turned
// round holds too. In a line that draws boxes a wider stand-in is cut to its cells.
std::string encoded_sorted(const std::string &utf8, const code_page &page)
{
	std::vector<uint32_t> characters;
	EXPECT_TRUE(text_characters("UTF-8", (const uint8_t *)utf8.data(), utf8.size(), utf8.size(), characters));
	bool boxes = std::any_of(characters.begin(), characters.end(),
				 [](uint32_t character) { return character >= 0x2500 && character <= 0x257F; });
	code_page_encoder *encoder = code_page_encoder_open(page);
	std::string out;
	for (uint32_t character : characters) {
		uint8_t bytes[CODE_PAGE_ENCODED_MAX];
		out.append((const char *)bytes, code_page_encode(*encoder, character, bytes, boxes));
	}
	code_page_encoder_close(encoder);
	std::sort(out.begin(), out.end());
	return out;
}

std::string repeated(const std::string &part, int times)
{
	std::string out;
	for (int i = 0; i < times; i++)
		out += part;
	return out;
}

struct lines_case {
	const char *name;
	std::string text;
	unsigned page;
	bool wrap;
	bool shaped = false;   // Arabic letters are served in other forms: the lines hold them as written
};

// The text less its blanks and line ends.
std::string unspaced(std::string text)
{
	text.erase(std::remove_if(text.begin(), text.end(),
				  [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }),
		   text.end());
	return text;
}

TEST(DocumentLines, EndWhereTheServedTextHasItsCrsAndHoldItsCharacters)
{
	ASSERT_TRUE(locale_set);
	const lines_case cases[] = {
		{"line ends of every kind", "one\ntwo\r\nthree\rfour\n\nlast", 437, true},
		{"wrapped at the last blank", repeated("word ", 40) + "\n" + repeated("x", 170) + "\n", 437, true},
		{"a blank where the row is full", repeated("y", 80) + " next\n" + repeated("z", 80) + "\t\tz\n", 437,
		 true},
		{"tabs take three cells", repeated("\tab", 30) + "\n", 437, true},
		{"what the code page lacks, spelt out", repeated("€ 中文 “q” ½ ", 12) + "\n", 437, true},
		{"Cyrillic in its own page", repeated("Съешь же ещё этих мягких булок ", 5) + "\n", 866, true},
		{"right to left, wrapped", repeated("שלום עולם 123 ", 12) + "\nabc\n", 862, true},
		{"Arabic, its letters joined", repeated("السلام عليكم لا بأس ", 8) + "\n", 864, true, true},
		{"not wrapped", repeated("long line ", 30) + "\nshort\n", 437, false},
		{"a table row of boxes and wider stand-ins, wrapped",
		 "\xe2\x94\x82 " + repeated("€ 5 ", 25) + "\xe2\x94\x82\n" + repeated("€ ", 45) + "\n", 437, true},
		{"invalid and cut-off bytes", "ok \xff\xfe x\n\xe2\x82", 437, true},
		{"a byte order mark", "\xef\xbb\xbfhello\n", 437, true},
	};
	for (const lines_case &c : cases) {
		SCOPED_TRACE(c.name);
		text_form form = form_of(c.page, c.wrap);
		std::string served = served_text(c.text, form);
		std::vector<uint64_t> ends;
		std::vector<std::string> served_lines;
		size_t start = 0;
		for (size_t i = 0; i < served.size(); i++) {
			if (served[i] == '\r') {
				ends.push_back(i + 1);
				served_lines.push_back(served.substr(start, i - start));
				start = i + (i + 1 < served.size() && served[i + 1] == '\n' ? 2 : 1);
			}
		}
		if (start < served.size()) {
			ends.push_back(served.size());
			served_lines.push_back(served.substr(start));
		}
		for (size_t chunk : {1, 3, 4096}) {
			SCOPED_TRACE(chunk);
			std::string served_watched;
			std::vector<document_line> lines = lines_of(c.text, form, chunk, &served_watched);
			ASSERT_EQ(served_watched, served);
			std::vector<uint64_t> line_ends;
			for (const document_line &line : lines)
				line_ends.push_back(line.end);
			ASSERT_EQ(line_ends, ends);
			if (c.shaped) {
				std::string all;
				for (const document_line &line : lines)
					all += line.text;
				EXPECT_EQ(unspaced(all), unspaced(c.text));
				continue;
			}
			for (size_t i = 0; i < lines.size(); i++) {
				SCOPED_TRACE(lines[i].text);
				std::string shown = served_lines[i];
				std::replace(shown.begin(), shown.end(), '\t', ' ');
				std::sort(shown.begin(), shown.end());
				// Invalid bytes are served as '?'.
				std::string text = lines[i].text;
				for (size_t at; (at = text.find("\xef\xbf\xbd")) != std::string::npos;)
					text.replace(at, 3, "?");
				EXPECT_EQ(encoded_sorted(text, *form.page), shown);
			}
		}
	}
}

TEST(DocumentLines, KeepTheCharactersAsWritten)
{
	ASSERT_TRUE(locale_set);
	std::vector<document_line> lines = lines_of("price 5 €, 中文\n" + repeated("é", 85) + "\n", form_of(437), 2);
	ASSERT_EQ(lines.size(), 3u);
	EXPECT_EQ(lines[0].text, "price 5 €, 中文");
	EXPECT_EQ(lines[1].text, repeated("é", 80));
	EXPECT_EQ(lines[2].text, repeated("é", 5));
}

}   // namespace
