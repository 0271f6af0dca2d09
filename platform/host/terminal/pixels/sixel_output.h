// The picture as sixel images: each frame the 400 lines at its preset row
// scan, grown or shrunk to the area with whole dots, in the 16 VGA colours.
#ifndef QUORLA_HOST_SIXEL_OUTPUT_H
#define QUORLA_HOST_SIXEL_OUTPUT_H

#include <stdint.h>

#include <memory>
#include <string>
#include <vector>

#include "graphics_probe.h"
#include "pixel_canvas.h"

// Dots side by side in the image that show dots side by side in the picture.
struct sixel_piece {
	size_t at, from,
		length;   // the first of them, as the image's dots shown, and in a line of the picture; how many
};

// What the encoder keeps from frame to frame: the colours of the tall
// picture's lines, the dots it samples for the size it was asked for last,
// and its work space, so that a frame of the same size allocates nothing.
struct sixel_encoder {
	std::vector<uint16_t> line_counts;    // the dots of each colour in each line of the tall picture, 16 a line
	std::vector<uint16_t> line_colours;   // a bit for each colour each line shows
	int width = 0, height = 0;            // the size the maps are for
	std::vector<int> lines;               // the picture's line under each line of the image
	std::vector<int> sources;             // the picture's dots shown, left to right, each once
	std::vector<int> starts;              // the first dot of the image that shows each of them, then the width
	std::vector<sixel_piece> pieces;      // those dots as runs of neighbours in the picture
	size_t stride = 0;                    // those dots rounded up to whole vectors
	// The dots the image samples of each of the tall picture's lines, stride
	// a line, taken once and kept while the line stays: line l's at slot
	// (sampled_top + l) % TALL_PICTURE_HEIGHT, so that a row move moves none.
	// A line of a few colours (most of text) is kept as well as a bit a dot
	// for each: that is what frames read, an eighth of the bytes a colour.
	std::vector<uint8_t> sampled;
	std::vector<uint8_t> sampled_bits;   // a colour's bits, stride / 8 bytes, for each of a few, each slot
	std::vector<uint8_t> sampled_form;   // for each slot, how its line is kept; 0: not yet
	size_t sampled_top = 0;
	std::vector<uint8_t> patterns;   // a band's sixels of one colour at each of those dots
	std::vector<char> text;          // the image being written
};

// Takes note of the colours of each of the tall picture's lines for the
// frames that follow, and returns the colour of most of its dots, the best
// background for them. rolls is how the picture changed since it was taken
// last, as a canvas is told: 0 not at all, n > 0 moved up n rows with the
// rows that come in drawn anew, -1 any other way (and the first time).
uint8_t sixel_take_picture(sixel_encoder &encoder, const uint8_t *tall, int rolls);

// The background of an image the terminal is not trusted to fill: it is left
// transparent, and every colour is drawn.
#define SIXEL_NO_FILL 16

// Appends one sixel image, width by height dots, of the tall picture's lines
// first_line to first_line + PICTURE_HEIGHT - 1 (the tall picture as colour
// indices, TALL_PICTURE_HEIGHT lines of PICTURE_WIDTH), each dot of it the
// dot under its middle, as the window shows it. The picture must be the one
// taken last by sixel_take_picture. The image is filled with the
// background colour first and only the other colours' dots are drawn, so the
// picture is the same whatever background is given; the commonest costs least.
// With SIXEL_NO_FILL for background, the image is transparent and every colour drawn.
void sixel_frame(std::string &out, sixel_encoder &encoder, const uint8_t *tall, int first_line, int width, int height,
		 uint8_t background);

// The sixel canvas: each frame a whole image in the 16 colours, filled
// with the commonest where the terminal is known to fill an opaque image with register 0.
std::unique_ptr<pixel_canvas> sixel_canvas(const graphics_answers &answers);

#endif
