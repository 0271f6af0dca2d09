// The document's text for those who cannot see the picture: the lines of a
// document read as text in its own characters as they come into view, a row
// of the screen as the characters its codes draw in the code page the PC holds
// for one served as its bytes, and a code page's table, for the page's text
// of the document.
#include <emscripten.h>
#include <stddef.h>
#include <stdint.h>
#include <string.h>

#include "code_page.h"
#include "machine.h"
#include "picture.h"
#include "web_lines.h"

extern "C" {

// Writes row row (0 to 26) of the screen as UTF-8 into out (size bytes, ended
// by a 0), its trailing blanks left off; gives its length in bytes.
EMSCRIPTEN_KEEPALIVE int web_row_text(int row, char *out, int size)
{
	const code_page *page = pc.document.form.page;
	const uint16_t *cells = picture_source_of(pc.vga).cells + (size_t)row * VGA_COLUMNS;
	int length = 0, kept = 0;
	for (int column = 0; column < VGA_COLUMNS; column++) {
		uint8_t code = (uint8_t)cells[column];
		// Code 0 draws nothing, as a blank does.
		uint32_t c = code == 0 ? ' ' : page->unicode[code];
		static const uint8_t lead[] = {0, 0, 0xC0, 0xE0, 0xF0};
		char bytes[4];
		int count = c < 0x80 ? 1 : c < 0x800 ? 2 : c < 0x10000 ? 3 : 4;
		for (int i = count - 1; i > 0; i--, c >>= 6)
			bytes[i] = (char)(0x80 | (c & 0x3F));
		bytes[0] = (char)(lead[count] | c);
		if (length + count >= size)
			break;
		for (int i = 0; i < count; i++)
			out[length++] = bytes[i];
		if (bytes[0] != ' ')
			kept = length;
	}
	out[kept] = 0;
	return kept;
}

// The character each of the 256 codes of code page number draws; null when
// there is no such code page.
EMSCRIPTEN_KEEPALIVE const uint32_t *web_code_page_unicode(int number)
{
	const code_page *page = code_page_find((unsigned)number);
	return page ? page->unicode : nullptr;
}
}

// ---- The lines of a document read as text, in its own characters.

namespace {

struct page_lines_state {
	document_lines lines;
	bool wanted = false;    // the run says its lines to a screen reader
	bool as_text = false;   // the run serves the document as text, its rows told here
};

page_lines_state page_lines;

}   // namespace

void page_lines_reset(bool wanted)
{
	page_lines.lines.clear();
	page_lines.wanted = wanted;
	page_lines.as_text = false;
}

void page_lines_begin(text_form *form)
{
	page_lines.as_text = form && page_lines.wanted;
	if (page_lines.as_text)
		page_lines.lines.watch(*form);
}

extern "C" {

// The next line of the document shown once shown bytes of what is served are:
// as UTF-8 into out (size bytes, ended by a 0, cut at a whole character), its
// length; -1 when no other is shown yet, -2 when the lines are the screen's rows.
EMSCRIPTEN_KEEPALIVE int web_line_shown(double shown, char *out, int size)
{
	if (!page_lines.as_text)
		return -2;
	std::deque<document_line> &lines = page_lines.lines.lines;
	if (lines.empty() || (double)lines.front().end > shown)
		return -1;
	const std::string &text = lines.front().text;
	size_t length = text.size() < (size_t)size ? text.size() : (size_t)size - 1;
	while (length < text.size() && length > 0 && ((uint8_t)text[length] & 0xC0) == 0x80)
		length--;
	memcpy(out, text.data(), length);
	out[length] = 0;
	lines.pop_front();
	return (int)length;
}
}
