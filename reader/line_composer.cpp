// Composes one document line into the incoming row, straight from the block
// buffer into display memory.
#include "reader.h"
#include "../platform/display.h"
#include "../platform/dos.h"

#define CR 0x0D
#define LF 0x0A
#define TAB 0x09
#define TAB_CELLS 3

// Columns of row 25 that still lie in display memory.
#define COLUMN_LIMIT (DISPLAY_CELLS - INCOMING_ROW_CELL)

// A tab's cells: blank is character 0 in its attribute.
static_assert((CELL_BLANK & 0xFF) == 0, "a blank cell is character 0");
static const uint8_t tab_text[TAB_CELLS] = {0, 0, 0};

void read_next_block()
{
	if (read_pos == (uint16_t)block_length) {
		block_length = read_block(document_handle, block_buffer, BLOCK_SIZE);
		if (block_length < 0)
			block_length = 0;   // a failed read ends the document
		read_pos = 0;
	}
}

// Takes one byte.
static void advance()
{
	read_pos++;
	read_next_block();
}

bool compose_line()
{
	uint16_t column = 0;
	while (block_length != 0) {
		// The bytes up to the next CR or tab in this block are cells as they are, in one write.
		const uint8_t *text = block_buffer + read_pos;
		const uint8_t *stop = text;
		while (stop != block_buffer + block_length && *stop != CR && *stop != TAB)
			stop++;
		uint16_t cells = (uint16_t)(stop - text), taken = cells;
		uint8_t attribute = CELL_TEXT >> 8;
		if (cells == 0) {
			if (*stop == CR)
				break;
			// A tab is always three blank cells wide: there are no tab stops.
			text = tab_text;
			cells = TAB_CELLS;
			taken = 1;
			attribute = CELL_BLANK >> 8;
		}
		// Display memory ends the write, and the column stops there, so that it never wraps.
		put_text_cells(INCOMING_ROW_CELL + column, text, cells, attribute);
		column = (uint16_t)(column + cells);
		if (column > COLUMN_LIMIT)
			column = COLUMN_LIMIT;
		read_pos = (uint16_t)(read_pos + taken);
		read_next_block();
	}
	if (column < ROW_CELLS)
		fill_cells(INCOMING_ROW_CELL + column, ROW_CELLS - column, CELL_BLANK);

	if (block_length != 0) {
		advance();   // past the CR
		if (block_length != 0 && block_buffer[read_pos] == LF)
			advance();
	}
	return block_length == 0;
}
