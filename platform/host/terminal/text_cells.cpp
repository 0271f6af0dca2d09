/*
 * Turns the adapter's cells into a picture and compares pictures. compose_cells writes every cell
 * and the cursor, so the picture needs no clearing first. The comparisons share same_row, but only
 * same_cells looks at the cursor.
 */
#include "text_cells.h"

#define CURSOR_HIDDEN 0x20   // bit 5 of CRTC 0x0A, Cursor Start

void compose_cells(const vga_adapter &vga, const code_page &page, text_cells &picture)
{
	// Bits 0 to 4 of Preset Row Scan count the scan lines skipped.
	unsigned preset = vga.crtc[CRTC_PRESET_ROW_SCAN] & 0x1F;
	// Half a row is added to round to the nearest: at 16 scan lines a row, preset 7 gives 0, 8
	// gives 1, 24 gives 2.
	unsigned first_row = (preset + VGA_ROW_SCANS / 2) / VGA_ROW_SCANS;
	for (unsigned row = 0; row < VGA_ROWS; row++) {
		for (unsigned column = 0; column < VGA_COLUMNS; column++) {
			uint16_t cell = vga.cells[(first_row + row) * VGA_COLUMNS + column];
			uint8_t attribute = (uint8_t)(cell >> 8);
			text_cell &shown = picture.cells[row][column];
			shown.code_point = page.unicode[(uint8_t)cell];
			shown.foreground = attribute & 0x0F;
			shown.background = (attribute >> 4) & 0x07;
		}
	}
	picture.cursor_row = -1;
	picture.cursor_column = -1;
	if (!(vga.crtc[CRTC_CURSOR_START] & CURSOR_HIDDEN)) {
		// Signed, so a cursor above the first row goes negative and stays hidden.
		long cell = (long)adapter_cursor_cell(vga) - (long)(first_row * VGA_COLUMNS);
		if (cell >= 0 && cell < VGA_ROWS * VGA_COLUMNS) {
			picture.cursor_row = (int)(cell / VGA_COLUMNS);
			picture.cursor_column = (int)(cell % VGA_COLUMNS);
		}
	}
}

bool same_row(const text_cells &one, unsigned a, const text_cells &other, unsigned b)
{
	for (unsigned column = 0; column < VGA_COLUMNS; column++) {
		if (one.cells[a][column] != other.cells[b][column])
			return false;
	}
	return true;
}

bool same_cells(const text_cells &a, const text_cells &b)
{
	if (a.cursor_row != b.cursor_row || a.cursor_column != b.cursor_column)
		return false;
	for (unsigned row = 0; row < VGA_ROWS; row++) {
		if (!same_row(a, row, b, row))
			return false;
	}
	return true;
}

unsigned cells_roll(const text_cells &before, const text_cells &after)
{
	// The smaller roll wins: a screen of identical rows gives 1 even when nothing moved. The last
	// rows of after, newly come in, are not compared.
	for (unsigned rows = 1; rows <= 2; rows++) {
		unsigned row = 0;
		while (row + rows < VGA_ROWS && same_row(before, row + rows, after, row))
			row++;
		if (row + rows == VGA_ROWS)
			return rows;
	}
	return 0;
}
