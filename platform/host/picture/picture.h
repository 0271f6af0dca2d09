// The picture of the VGA text screen: what the monitor shows of the adapter's
// state at one frame, as 720x400 dots, each dot the index (0 to 15) of its
// colour in the VGA's palette, as the attribute gives it. Whoever shows the
// picture turns the indices into colours of its own form.
#ifndef QUORLA_HOST_PICTURE_H
#define QUORLA_HOST_PICTURE_H

#include <stdint.h>

#include "adapter.h"
#include "font.h"
#include "palette.h"
#include "vga.h"

#define PICTURE_WIDTH (VGA_COLUMNS * VGA_CELL_DOTS)
#define PICTURE_HEIGHT (VGA_ROWS * VGA_ROW_SCANS)
#define PICTURE_DOTS (PICTURE_WIDTH * PICTURE_HEIGHT)
// Rows 0 to 26: every preset row scan's picture lies within their scan lines.
#define TALL_PICTURE_ROWS (VGA_ROWS + 2)
#define TALL_PICTURE_HEIGHT (TALL_PICTURE_ROWS * VGA_ROW_SCANS)
#define TALL_PICTURE_DOTS (PICTURE_WIDTH * TALL_PICTURE_HEIGHT)

// What of the adapter a picture is drawn from: the cells of rows 0 to 26 and
// the cursor's registers (start, end, high and low, in that order).
struct picture_source {
	const uint16_t *cells;   // TALL_PICTURE_ROWS * VGA_COLUMNS cells
	uint8_t cursor[4];
};

// The part of the adapter a picture is drawn from.
picture_source picture_source_of(const vga_adapter &vga);

// Draws frame number frame of the adapter with this font into dots: PICTURE_HEIGHT
// lines of PICTURE_WIDTH colour indices.
void picture_draw(const vga_adapter &vga, const vga_font &font, uint64_t frame, uint8_t *dots);

// Draws rows 0 to 26 of frame number frame, top line first, as if no preset row scan
// were set: the picture at preset row scan p is its lines p to p + PICTURE_HEIGHT - 1.
void picture_draw_tall(const picture_source &source, const vga_font &font, uint64_t frame, uint8_t *dots);

// Draws lines first to first + count - 1 of the tall picture of frame number
// frame into dots, count lines of PICTURE_WIDTH colour indices.
void picture_draw_tall_lines(const picture_source &source, const vga_font &font, uint64_t frame, int first, int count,
			     uint8_t *dots);

// The bottom rows of the tall picture that a roll draws anew: the row that comes
// in is written below the screen's last one, and the row under it may change with it.
#define ROLL_NEW_ROWS 2

// Makes the tall picture drawn last that of frame number frame, when its rows 1 to
// 26 - ROLL_NEW_ROWS + 1 are now rows 0 to 26 - ROLL_NEW_ROWS and nothing else changed
// but the bottom ROLL_NEW_ROWS rows: its lines move up a row and only those rows are drawn.
void picture_roll_tall(const picture_source &source, const vga_font &font, uint64_t frame, uint8_t *dots);

// The first line of the tall picture that the picture shows: the preset row scan.
int picture_first_line(const vga_adapter &vga);

// The part of the frame number that the picture depends on: two frames of one phase
// draw the same picture from the same adapter state.
int picture_phase(uint64_t frame);

// The first frame after this one whose phase is another.
uint64_t picture_next_phase(uint64_t frame);

// True when the picture changes with the frame number alone: a blinking cell or the cursor shows.
bool picture_blinks(const picture_source &source);

#endif
