#include "web_lines.h"

#include <string.h>

#include "arabic_forms.h"

// Where a byte starts no character of the text: a character of its own, as the reader is served '?' for it.
#define NOT_A_CHARACTER 0xFFFDu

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
	for (int i = count - 1; i > 0; i--, character >>= 6)
		bytes[i] = (char)(0x80 | (character & 0x3F));
	bytes[0] = (char)(lead[count] | character);
	text.append(bytes, (size_t)count);
}

bool document_lines::open(const text_form &form)
{
	close();
	decoder = text_decoder_open(form.charset);
	encoder = decoder ? code_page_encoder_open(*form.page) : nullptr;
	if (!encoder) {
		close();
		return false;
	}
	page = form.page;
	wrap = form.wrap;
	bool forms = false;
	for (int code = 0; code < 256; code++) {
		uint32_t character = form.page->unicode[code];
		strong[code] = code == TAB ? BIDI_NEUTRAL : bidi_strong_direction(character);
		forms |= character >= ARABIC_FORMS_FIRST && character < ARABIC_FORMS_FIRST + ARABIC_FORMS_COUNT;
	}
	shapes = forms;
	joining_count = 0;
	held.clear();
	row_length = row_cells = row_break = 0;
	after_cr = false;
	direction = BIDI_NEUTRAL;
	served = 0;
	line.clear();
	line_open = false;
	lines.clear();
	return true;
}

void document_lines::close()
{
	if (decoder)
		text_decoder_close(decoder);
	if (encoder)
		code_page_encoder_close(encoder);
	decoder = nullptr;
	encoder = nullptr;
}

void document_lines::take(const uint8_t *bytes, size_t count)
{
	if (!encoder)
		return;
	held.insert(held.end(), bytes, bytes + count);
	const uint8_t *in = held.data();
	size_t in_left = held.size();
	while (in_left > 0) {
		uint32_t decoded[64];
		uint32_t *out = decoded;
		size_t out_left = sizeof decoded / sizeof decoded[0];
		decode_stop stop = text_decoder_decode(*decoder, in, in_left, out, out_left);
		for (const uint32_t *character = decoded; character < out; character++)
			put_character(*character);
		if (stop == DECODE_INVALID) {
			// A malformed sequence is one '?', as the converter serves it.
			put_character(NOT_A_CHARACTER);
			size_t skip = text_decoder_malformed(*decoder, in, in_left);
			in += skip;
			in_left -= skip;
		} else if (stop != DECODE_FULL) {
			break;   // all taken, or a character that the bytes still to come finish
		}
	}
	held.erase(held.begin(), held.end() - (ptrdiff_t)in_left);
}

void document_lines::finish()
{
	if (!encoder)
		return;
	// A character the text never finishes is one '?', and what follows its start is read again.
	while (!held.empty()) {
		put_character(NOT_A_CHARACTER);
		size_t skip = text_decoder_malformed(*decoder, held.data(), held.size());
		std::vector<uint8_t> rest(held.begin() + (ptrdiff_t)skip, held.end());
		held.clear();
		take(rest.data(), rest.size());
	}
	uint32_t decoded[64];
	size_t count;
	while ((count = text_decoder_flush(*decoder, decoded, sizeof decoded / sizeof decoded[0])) > 0) {
		for (size_t i = 0; i < count; i++)
			put_character(decoded[i]);
	}
	put_joining();
	end_row(row_length);
	// A last line without a line end is shown once all of it is.
	if (line_open) {
		lines.push_back(document_line{served, line});
		line.clear();
		line_open = false;
	}
}

// The character's bytes in the code page, as the converter puts them, each in
// the row; a letter that joins waits for the character after it.
void document_lines::put_character(uint32_t character)
{
	if (shapes && arabic_joins(character)) {
		if (joining_count == TEXT_JOINING_MAX)
			put_joining();
		joining[joining_count++] = character;
		return;
	}
	put_joining();
	put_coded(character, character);
}

// The contextual form of an Arabic letter the code page has: the form itself,
// else another form that stands in for it.
static uint32_t form_in_page(const code_page &page, uint32_t form)
{
	if (code_page_code(page, form) >= 0)
		return form;
	uint32_t substitutes[ARABIC_SUBSTITUTES_MAX];
	size_t count = arabic_form_substitutes(form, substitutes);
	for (size_t i = 0; i < count; i++) {
		if (code_page_code(page, substitutes[i]) >= 0)
			return substitutes[i];
	}
	return form;
}

// The joining letters held back, shaped now that what follows them is known; each keeps its own character.
void document_lines::put_joining()
{
	uint32_t shaped[TEXT_JOINING_MAX];
	memcpy(shaped, joining, joining_count * sizeof joining[0]);
	arabic_shape(shaped, joining_count);
	for (size_t i = 0; i < joining_count; i++) {
		uint32_t form = shaped[i];
		if (form >= ARABIC_FORMS_FIRST && form < ARABIC_FORMS_FIRST + ARABIC_FORMS_COUNT)
			form = form_in_page(*page, form);
		put_coded(form, joining[i]);
	}
	joining_count = 0;
}

// Puts the bytes that show shown in the code page into the row, as character's.
void document_lines::put_coded(uint32_t shown, uint32_t character)
{
	uint8_t bytes[CODE_PAGE_ENCODED_MAX];
	size_t count = shown == NOT_A_CHARACTER ? 1 : code_page_encode(*encoder, shown, bytes);
	if (shown == NOT_A_CHARACTER)
		bytes[0] = '?';
	// What takes no byte is read with the character before it: a letter drawn in its neighbour's ligature.
	if (count == 0 && row_length > 0 && !row[row_length - 1].then && character != shown)
		row[row_length - 1].then = character;
	for (size_t i = 0; i < count; i++)
		put_byte(bytes[i], character, i == 0);
}

// The line ends with a CR served now: it goes to the lines.
void document_lines::line_end()
{
	served++;
	lines.push_back(document_line{served, line});
	line.clear();
	line_open = false;
}

// The row's first length bytes less what a wrap leaves at its end: in a
// right-to-left line the blanks the row ends with would be seen at its start.
size_t document_lines::wrapped_length(size_t length) const
{
	if (direction == BIDI_RIGHT_TO_LEFT) {
		while (length > 0 && (row[length - 1].byte == ' ' || row[length - 1].byte == TAB))
			length--;
	}
	return length;
}

// Serves the row's first length bytes: their characters go to the line, in the order they are read.
void document_lines::end_row(size_t length)
{
	for (size_t i = 0; i < length; i++) {
		if (row[i].first)
			append_utf8(line, row[i].character == TAB ? ' ' : row[i].character);
		if (row[i].then)
			append_utf8(line, row[i].then);
	}
	served += length;
	line_open |= length > 0;
	row_length = row_cells = row_break = 0;
}

// As the converter puts out a byte of the code page: the line ends made CR LF, the long lines wrapped.
void document_lines::put_byte(uint8_t byte, uint32_t character, bool first)
{
	if (byte == CR || byte == LF) {
		end_row(row_length);
		direction = BIDI_NEUTRAL;
		// The line ends at its CR: the byte itself, or the first of the CR LF an LF alone becomes.
		if (byte == CR || !after_cr)
			line_end();
		if (byte == LF)
			served++;
		after_cr = byte == CR;
		return;
	}
	after_cr = false;
	if (direction == BIDI_NEUTRAL)
		direction = strong[byte];
	bool blank = byte == ' ' || byte == TAB;
	size_t cells = byte == TAB ? TAB_CELLS : 1;
	row_byte entry = {byte, first, character, 0};
	if (!wrap) {
		// The row is served as it is seen, and the line goes on past the screen's edge.
		if (row_cells + cells > ROW_CELLS)
			end_row(row_length);
		row[row_length++] = entry;
		row_cells += cells;
		return;
	}
	if (row_cells + cells > ROW_CELLS) {
		if (blank) {
			// Where the row is full at a blank, the line ends there; the blank is not seen either way.
			end_row(wrapped_length(row_length));
			line_end();
			served++;   // and its LF
			return;
		}
		size_t keep = row_break ? row_break : row_length;
		size_t rest = row_length - keep;
		row_byte kept_over[ROW_CELLS];
		memcpy(kept_over, row + keep, rest * sizeof row[0]);
		end_row(wrapped_length(keep));
		line_end();
		served++;
		memcpy(row, kept_over, rest * sizeof row[0]);
		row_length = row_cells = rest;   // no blank follows the last blank
	}
	row[row_length++] = entry;
	row_cells += cells;
	if (blank)
		row_break = row_length;
}
