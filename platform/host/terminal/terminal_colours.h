// The 16 VGA colours on a terminal: exactly where it takes RGB colours or
// lets its palette be set, else the nearest of its own 16 or 8.
#ifndef QUORLA_HOST_TERMINAL_COLOURS_H
#define QUORLA_HOST_TERMINAL_COLOURS_H

#include <stdint.h>

enum colour_depth {
	COLOURS_NONE,      // monochrome: no colour at all
	COLOURS_8,         // 8 colours; bright foregrounds as bold
	COLOURS_16,        // the terminal's own 16 colours, nearest to the VGA ones
	COLOURS_PALETTE,   // the terminal's 16 colours set to the VGA RGB values
	COLOURS_DIRECT,    // colour numbers are RGB values
};

// The best way to show the VGA colours with what the terminal says it has.
colour_depth choose_colour_depth(int colours, bool can_change_color, bool direct_rgb);

// The terminal colour number for a VGA colour in a cell's foreground;
// bold is set when the colour needs it to look bright.
int terminal_foreground(colour_depth depth, uint8_t vga, bool &bold);

// The terminal colour number for a VGA colour in a cell's background.
int terminal_background(colour_depth depth, uint8_t vga);

// The terminal colour number of VGA colour vga in the terminal's 16-colour order.
int ansi_colour(uint8_t vga);

#endif
