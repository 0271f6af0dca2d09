// The entry and its row cycle: smooth steps of the preset row scan, the row
// move, the incoming row, and the key point.
#include "reader.h"
#include "../platform/display.h"
#include "../platform/dos.h"

int16_t document_handle;
uint8_t block_buffer[BLOCK_SIZE];
int16_t block_length;
uint16_t read_pos;
int16_t scroll_step;
int16_t drain_count;
uint8_t held_key;

// Mode 0x03 with rows 0 to 25 cleared to light grey on black.
static __attribute__((noinline)) void clear_screen()
{
	set_text_mode();
	fill_cells(0, SCREEN_CELLS, CELL_CLEAR);
}

// Raises the screen by scroll_step scan lines a frame until a whole row has gone by.
static void smooth_steps()
{
	for (int16_t n = scroll_step; n < ROW_SCANS; n += scroll_step) {
		wait_display();
		crtc_write(CRTC_PRESET_ROW_SCAN, (uint8_t)n);
		wait_retrace();
	}
}

// Moves rows 1 to 26 up to rows 0 to 25 while the preset row scan goes back to 0.
static void move_rows()
{
	wait_display();
	crtc_write(CRTC_PRESET_ROW_SCAN, 0);
	move_cells(0, ROW_CELLS, SCREEN_CELLS);
}

// Brings the next line, or a blank row once the document has ended, into row 25.
static void incoming_row()
{
	if (drain_count != 0) {
		fill_cells(INCOMING_ROW_CELL, ROW_CELLS, CELL_BLANK);
		drain_count++;
	} else if (compose_line()) {
		drain_count = 1;
	}
}

bool start_run()
{
	document_handle = open_document("quorla.doc");
	if (document_handle < 0)
		return false;
	// An unreadable document shows as an empty one.
	block_length = 0;
	read_pos = 0;
	read_next_block();
	scroll_step = 1;
	drain_count = 0;
	held_key = 0;
	return true;
}

int reader_main()
{
	// The document's first block is read before the screen is touched.
	if (!start_run())
		return 255;

	clear_screen();
	// Bit 5 of Cursor Start hides the text cursor.
	crtc_write(CRTC_CURSOR_START, crtc_read(CRTC_CURSOR_START) | 0x20);

	for (;;) {
		smooth_steps();
		move_rows();
		incoming_row();
		wait_retrace();
		if (handle_keys() || drain_count == DRAIN_LIMIT)
			break;
	}

	close_document(document_handle);
	clear_screen();
	return 0;
}
