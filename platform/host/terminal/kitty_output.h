// The picture in the kitty graphics protocol: the tall picture is sent once
// each time it changes, and a frame only shows another 400 lines of it.
#ifndef QUORLA_HOST_KITTY_OUTPUT_H
#define QUORLA_HOST_KITTY_OUTPUT_H

#include <stdint.h>

#include <string>

#include "graphics_layout.h"

// Base64 characters in one chunk of an upload.
#define KITTY_CHUNK 4096

// Appends the tall picture (TALL_PICTURE_HEIGHT lines of PICTURE_WIDTH dots,
// red, green, blue, alpha) as image number id, zlib-compressed, in chunks; the
// terminal answers nothing. False when it cannot be compressed.
bool kitty_upload(std::string &out, uint32_t id, const uint8_t *tall);

// Appends a placement of image id at the area, showing its lines first_line to
// first_line + PICTURE_HEIGHT - 1; it takes the place of the image's placement
// before it, and the cursor stays where it was.
void kitty_place(std::string &out, uint32_t id, const graphics_area &area, int first_line);

// Appends the deletion of image id with its placements and its data.
void kitty_delete(std::string &out, uint32_t id);

// What the terminal holds of the picture: the image it shows, where and from which line.
struct kitty_view {
	uint32_t shown = 0;   // the image placed last; 0: none
	graphics_area area = {};
	int first_line = -1;
};

// Appends what makes the terminal show the tall picture at this line in the
// area: a picture that changed goes out as a new image placed in the old
// one's stead, which is then deleted; otherwise at most a new placement.
// Nothing when the terminal shows that already. False when nothing could be made.
bool kitty_show(std::string &out, kitty_view &view, const uint8_t *tall, bool changed,
		const graphics_area &area, int first_line);

// Appends the deletion of every image the view put in the terminal.
void kitty_forget(std::string &out, kitty_view &view);

#endif
