// The scroll reader: rolls "quorla.doc" up the text screen, a few scan lines
// per display frame, until it has left the top or Esc stops it.
#ifndef QUORLA_READER_H
#define QUORLA_READER_H

#include <stdint.h>

#include "line_format.h"

#define BLOCK_SIZE 16384u
#define SCREEN_CELLS 2080u                    // rows 0 to 25: the screen and the incoming row
#define INCOMING_ROW_CELL (25u * ROW_CELLS)   // row 25, byte offset 0x0FA0
#define ROW_SCANS 16                          // scan lines in a character row
#define DRAIN_LIMIT 27

#define CELL_CLEAR 0x0700u   // character 0, light grey on black
#define CELL_TEXT 0x5A00u    // plus the character: bright green on magenta
#define CELL_BLANK 0x0000u   // character 0, black on black

#define KEY_PLUS 0x2B
#define KEY_MINUS 0x2D
#define KEY_SPACE 0x20
#define KEY_ESC 0x1B

// State of one run; the entry sets every value at its start, so runs repeat.
extern int16_t document_handle;
extern uint8_t block_buffer[BLOCK_SIZE];
extern int16_t block_length;   // bytes in block_buffer; 0 once the document has ended
extern uint16_t read_pos;      // index in block_buffer of the next document byte
extern int16_t scroll_step;    // scan lines per frame: 1, 2, 4, 8 or 16
extern int16_t drain_count;    // 0 while lines come in, then 1 to 27
extern uint8_t held_key;       // last key taken and not yet used up; 0 for none

// Runs the reader once; returns the exit status: 255 when the document cannot be opened, else 0.
int reader_main();

// Opens the document and reads its first block, with every other value of the
// run at its start; false when the document cannot be opened.
bool start_run();

// Reads the next block into block_buffer once read_pos has reached the end
// of this one; the document has ended when block_length is then 0.
void read_next_block();

// Writes the next document line into the incoming row; true once the document has ended.
bool compose_line();

// Takes at most one key and carries out the held command; true when the run is to stop.
bool handle_keys();

#endif
