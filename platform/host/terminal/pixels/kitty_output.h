// The picture in the kitty graphics protocol. The terminal holds the tall
// picture's rows as a ring, twice over, so that any 27 rows in turn lie
// together in it: a frame of the roll only places another 400 lines of it,
// and a row move only sends the rows that come in, once a frame shows them.
#ifndef QUORLA_HOST_KITTY_OUTPUT_H
#define QUORLA_HOST_KITTY_OUTPUT_H

#include <stdint.h>

#include <memory>
#include <string>
#include <vector>

#include "graphics_layout.h"
#include "graphics_probe.h"
#include "picture.h"
#include "pixel_canvas.h"

// Base64 characters in one chunk of a transmission.
#define KITTY_CHUNK 4096

// The image in the terminal: the ring of the tall picture's rows, then the ring again.
#define KITTY_IMAGE_ROWS (2 * TALL_PICTURE_ROWS)
#define KITTY_IMAGE_HEIGHT (KITTY_IMAGE_ROWS * VGA_ROW_SCANS)

// Row moves sent as new rows at most; more at once go out as a new image.
#define KITTY_MOST_ROLLS 4

// The deflate level of what is sent: the fastest for a terminal close by,
// whose link is no bottleneck, the smallest for a slow link, and a middle
// one until the terminal's answers tell which it is.
#define KITTY_LEVEL_NEAR 1
#define KITTY_LEVEL_UNKNOWN 3
#define KITTY_LEVEL_FAR 6

// The level that fits a link whose answers come back in trip_ms; -1: not known.
int kitty_level(int64_t trip_ms);

// One deflate stream, set up once and reset for each transmission: setting
// one up and tearing it down for each row cost more than deflating the row.
class kitty_deflater {
public:
	kitty_deflater() = default;
	kitty_deflater(const kitty_deflater &) = delete;
	kitty_deflater &operator=(const kitty_deflater &) = delete;
	~kitty_deflater();
	// Starts a transmission at this level; false when no stream could be set up.
	bool begin(int level);
	// Deflates these bytes onto out; last ends the transmission. False on failure.
	bool add(std::vector<uint8_t> &out, const uint8_t *bytes, size_t length, bool last);

private:
	struct state;
	state *stream = nullptr;
	int level = -1;
};

// What the terminal holds of the picture: the image it shows, where and from which line.
struct kitty_view {
	uint32_t shown = 0;   // the image placed last; 0: none
	int top = 0;          // the ring's row that holds the tall picture's row 0
	int held_rows = 0;    // the tall picture's rows from 0 on that the ring holds as they are now
	graphics_area area = {};
	int first_line = -1;
	int level = KITTY_LEVEL_UNKNOWN;   // the deflate level, as fits the link
	// Room for what is sent, kept for the next transmission: a row of its lines, the image, in base64.
	std::vector<uint8_t> lines, packed;
	std::string text;
	std::unique_ptr<kitty_deflater> deflater;
};

// Appends what makes the terminal show the tall picture (TALL_PICTURE_HEIGHT
// lines of PICTURE_WIDTH colour indices, sent as their colours) at this line in the
// area. rolls is how many times it has moved up a row, with nothing else
// changed but its bottom rows, since it last went out; -1 when it has changed
// otherwise. A new image goes out in the old one's stead, placed before the old
// one is deleted; rows that came in with row moves are written into the
// image once a frame shows them; otherwise at most a new placement. Nothing when the terminal shows that
// already. False when nothing could be made.
bool kitty_show(std::string &out, kitty_view &view, const uint8_t *tall, int rolls, const graphics_area &area,
		int first_line);

// Appends the deletion of every image the view put in the terminal.
void kitty_forget(std::string &out, kitty_view &view);

// The kitty graphics canvas: the tall picture held by the terminal as an image, placed anew each frame.
std::unique_ptr<pixel_canvas> kitty_canvas(const graphics_answers &answers);

#endif
