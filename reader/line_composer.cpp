// Composes one document line into the incoming row, straight from the block
// buffer into display memory.
#include "reader.h"
#include "../platform/display.h"
#include "../platform/dos.h"

#define CR 0x0D
#define LF 0x0A
#define TAB 0x09
#define TAB_CELLS 3

// Columns of row 25 that still lie in display memory; the column stops here, so it never wraps.
#define COLUMN_LIMIT (DISPLAY_CELLS - INCOMING_ROW_CELL)

static uint16_t column;

// Takes one byte; refills the block as soon as its last byte has been taken.
static void advance()
{
	read_pos++;
	if (read_pos == (uint16_t)block_length) {
		block_length = read_block(document_handle, block_buffer, BLOCK_SIZE);
		if (block_length < 0)
			block_length = 0;   // a failed read ends the document
		read_pos = 0;
	}
}

// Writes one cell at the column and moves on; cells past display memory are dropped.
static void write_cell(uint16_t value)
{
	if (column < COLUMN_LIMIT) {
		put_cell(INCOMING_ROW_CELL + column, value);
		column++;
	}
}

bool compose_line()
{
	column = 0;
	while (block_length != 0 && block_buffer[read_pos] != CR) {
		uint8_t byte = block_buffer[read_pos];
		if (byte == TAB) {
			// A tab is always three blank cells wide: there are no tab stops.
			for (int i = 0; i < TAB_CELLS; i++)
				write_cell(CELL_BLANK);
		} else {
			write_cell(CELL_TEXT + byte);
		}
		advance();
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
