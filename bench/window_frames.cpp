// Frames shown by the window frontend as fast as it paces them: a screen of
// text rolled one scan line a frame, as the reader rolls it, handed to the
// frontend's retrace FRAMES times, and the intervals between the moments the
// retraces returned (each just after its present) written one a line, in
// nanoseconds, to standard output. Built for Linux with the SDL window and
// for Windows with the Win32 one, from this one source, so that
// windows_window.sh can set the two side by side.
// Usage: window_frames FRAMES
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <vector>

#include "adapter.h"
#include "clock.h"
#include "font.h"
#include "machine.h"
#include "picture.h"
#include "window_frontend.h"

// Glyphs of a pattern of their own: the figures need dots that change, not letters.
static void pattern_font(vga_font &font)
{
	for (int c = 0; c < 256; c++) {
		for (int l = 0; l < FONT_HEIGHT; l++)
			font.glyphs[c][l] = l < 2 || l > 13 ? 0 : (uint8_t)((c * 37) ^ (l * 0x11));
	}
}

// Writes text row number n into screen row row, bright green on magenta.
static void write_row(vga_adapter &vga, int row, unsigned n)
{
	char text[VGA_COLUMNS + 1];
	snprintf(text, sizeof text, "Line %05u: the quick brown fox jumps over the lazy dog; 0123456789 +-*/", n);
	size_t length = strlen(text);
	for (int x = 0; x < VGA_COLUMNS; x++)
		vga.cells[row * VGA_COLUMNS + x] = (uint16_t)(0x5A00 | (uint8_t)(x < (int)length ? text[x] : ' '));
}

int main(int argc, char **argv)
{
	long frames = argc == 2 ? strtol(argv[1], nullptr, 10) : 0;
	if (frames < 2) {
		fputs("usage: window_frames FRAMES\n", stderr);
		return 2;
	}
	static vga_font font;
	pattern_font(font);
	frontend *screen = window_frontend(font, true);
	machine_start(screen, nullptr);
	if (!screen || !screen->open())
		return 1;
	vga_adapter &vga = pc.vga;
	adapter_set_mode(vga, 0x03);
	for (int row = 0; row < TALL_PICTURE_ROWS; row++)
		write_row(vga, row, (unsigned)row);
	std::vector<clock_ns> moments;
	moments.reserve((size_t)frames);
	unsigned next_row = TALL_PICTURE_ROWS;
	for (long frame = 0; frame < frames; frame++) {
		int scan = (int)(frame % VGA_ROW_SCANS);
		// A row has risen whole: the cells move up, as the reader moves them.
		if (scan == 0 && frame > 0) {
			memmove(vga.cells, vga.cells + VGA_COLUMNS, (TALL_PICTURE_ROWS - 1) * VGA_COLUMNS * 2);
			write_row(vga, TALL_PICTURE_ROWS - 1, next_row++);
		}
		vga.crtc[CRTC_PRESET_ROW_SCAN] = (uint8_t)scan;
		run_status status = machine_status();
		status.frame = (uint64_t)frame;
		status.scroll_step = 1;
		screen->retrace(vga, status);
		moments.push_back(monotonic_ns());
	}
	screen->close(0);
	for (size_t i = 1; i < moments.size(); i++)
		printf("%lld\n", (long long)(moments[i] - moments[i - 1]));
	return 0;
}
