// Composes one document line into the incoming row, straight from the block
// buffer into display memory.
#include "reader.h"
#include "../platform/display.h"
#include "../platform/dos.h"

// Columns of row 25 that still lie in display memory.
#define COLUMN_LIMIT (DISPLAY_CELLS - INCOMING_ROW_CELL)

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

// The column after cells more: display memory ends the row's writes, and the
// column stops there, so that it never wraps.
static uint16_t column_after(uint16_t column, uint16_t cells)
{
	column = (uint16_t)(column + cells);
	return column > COLUMN_LIMIT ? (uint16_t)COLUMN_LIMIT : column;
}

bool compose_line()
{
	uint16_t column = 0;
	while (block_length != 0) {
		// The bytes up to the next CR or tab in this block are cells as they are, in one write.
		uint16_t cells = put_text_run(INCOMING_ROW_CELL + column, block_buffer + read_pos,
					      (uint16_t)(block_length - read_pos), CELL_TEXT >> 8);
		column = column_after(column, cells);
		read_pos = (uint16_t)(read_pos + cells);
		if (read_pos != (uint16_t)block_length) {
			if (block_buffer[read_pos] == CR)
				break;
			// A tab is always three blank cells wide: there are no tab stops.
			fill_cells(INCOMING_ROW_CELL + column, TAB_CELLS, CELL_BLANK);
			column = column_after(column, TAB_CELLS);
			read_pos++;
		}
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
