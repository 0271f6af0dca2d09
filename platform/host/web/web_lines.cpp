/*
 * Gathers the rows a form's observer is told into UTF-8 lines, piling up characters in one string
 * until a row ends its line.
 */
#include "web_lines.h"

// Appends character to text as UTF-8.
static void append_utf8(std::string &text, uint32_t character)
{
	if (character < 0x80) {
		text += (char)character;
		return;
	}
	int count = character < 0x800 ? 2 : character < 0x10000 ? 3 : 4;
	static const uint8_t lead[] = {0, 0, 0xC0, 0xE0, 0xF0};
	char bytes[4];
	// Fills from the last byte back: 0xE9 stores 0xA9 and leaves 3, so the lead becomes 0xC3.
	for (int i = count - 1; i > 0; i--, character >>= 6)
		bytes[i] = (char)(0x80 | (character & 0x3F));
	bytes[0] = (char)(lead[count] | character);
	text.append(bytes, (size_t)count);
}

void document_lines::watch(text_form &form)
{
	form.observe = take_row;
	form.observe_context = this;
}

void document_lines::clear()
{
	lines.clear();
	line.clear();
	// Ends count from zero in the next document, whose first rows would otherwise be dropped as
	// told already.
	told = 0;
}

void document_lines::take_row(void *context, const uint32_t *characters, size_t count, uint64_t end, text_row_end how)
{
	document_lines &self = *(document_lines *)context;
	// The document opened again serves the rows told already once more.
	if (end <= self.told)
		return;
	self.told = end;
	for (size_t i = 0; i < count; i++)
		append_utf8(self.line, characters[i]);
	if (how == ROW_GOES_ON)
		return;
	self.lines.push_back(document_line{end, self.line});
	self.line.clear();
}
