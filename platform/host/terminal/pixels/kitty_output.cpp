#include "kitty_output.h"

#include <stdio.h>
#include <string.h>
#include <zlib.h>

#include <utility>
#include <vector>

#include "answer_pacing.h"

namespace {

// The dots of one of the tall picture's rows.
const size_t row_dots = (size_t)VGA_ROW_SCANS * PICTURE_WIDTH;

const char base64_digits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

void base64(std::string &out, const uint8_t *data, size_t length)
{
	size_t i = 0;
	for (; i + 3 <= length; i += 3) {
		uint32_t group = (uint32_t)data[i] << 16 | (uint32_t)data[i + 1] << 8 | data[i + 2];
		out += base64_digits[group >> 18];
		out += base64_digits[group >> 12 & 63];
		out += base64_digits[group >> 6 & 63];
		out += base64_digits[group & 63];
	}
	if (i < length) {
		uint32_t group = (uint32_t)data[i] << 16 | (i + 1 < length ? (uint32_t)data[i + 1] << 8 : 0);
		out += base64_digits[group >> 18];
		out += base64_digits[group >> 12 & 63];
		out += i + 1 < length ? base64_digits[group >> 6 & 63] : '=';
		out += '=';
	}
}

}

struct kitty_deflater::state {
	z_stream z = {};
};

kitty_deflater::~kitty_deflater()
{
	if (stream)
		deflateEnd(&stream->z);
	delete stream;
}

bool kitty_deflater::begin(int wanted)
{
	if (stream && level == wanted)
		return deflateReset(&stream->z) == Z_OK;
	if (stream) {
		deflateEnd(&stream->z);
		delete stream;
		stream = nullptr;
	}
	std::unique_ptr<state> made(new state);
	if (deflateInit(&made->z, wanted) != Z_OK)
		return false;
	stream = made.release();
	level = wanted;
	return true;
}

bool kitty_deflater::add(std::vector<uint8_t> &out, const uint8_t *bytes, size_t length, bool last)
{
	z_stream &z = stream->z;
	z.next_in = const_cast<uint8_t *>(bytes);
	z.avail_in = (uInt)length;
	// Deflated straight onto the end of out, with room for all that the input left can come to.
	size_t at = out.size();
	for (;;) {
		size_t room = deflateBound(&z, z.avail_in) + 64;
		if (out.size() - at < room)
			out.resize(at + room);
		z.next_out = out.data() + at;
		z.avail_out = (uInt)(out.size() - at);
		int status = deflate(&z, last ? Z_FINISH : Z_NO_FLUSH);
		at = out.size() - z.avail_out;
		if (status == Z_STREAM_END || (!last && status == Z_OK && z.avail_in == 0))
			break;
		if (status != Z_OK) {
			out.resize(at);
			return false;
		}
	}
	out.resize(at);
	return true;
}

int kitty_level(int64_t trip_ms)
{
	if (trip_ms < 0)
		return KITTY_LEVEL_UNKNOWN;
	return trip_ms <= PACING_NEAR_MS ? KITTY_LEVEL_NEAR : KITTY_LEVEL_FAR;
}

namespace {

// Deflates the rows' dots as red, green and blue into packed, a row at a time.
bool pack_rows(kitty_view &view, const uint8_t *const *rows, int count)
{
	uint8_t colours[16][3];
	for (int i = 0; i < 16; i++) {
		colours[i][0] = (uint8_t)(vga_colours[i] >> 16);
		colours[i][1] = (uint8_t)(vga_colours[i] >> 8);
		colours[i][2] = (uint8_t)vga_colours[i];
	}
	view.rgb.resize(row_dots * 3);
	view.packed.clear();
	if (!view.deflater)
		view.deflater.reset(new kitty_deflater);
	if (!view.deflater->begin(view.level))
		return false;
	for (int r = 0; r < count; r++) {
		uint8_t *to = view.rgb.data();
		for (size_t dot = 0; dot < row_dots; dot++, to += 3)
			memcpy(to, colours[rows[r][dot]], 3);
		if (!view.deflater->add(view.packed, view.rgb.data(), view.rgb.size(), r + 1 == count))
			return false;
	}
	return true;
}

// Appends one command carrying the text (the dots, deflated, in base64) in chunks; keys open its first chunk.
void transmit_text(std::string &out, const std::string &text, const char *keys)
{
	for (size_t start = 0; start < text.size() || start == 0; start += KITTY_CHUNK) {
		bool last = start + KITTY_CHUNK >= text.size();
		out += "\033_G";
		if (start == 0) {
			out += keys;
			out += ',';
		}
		out += last ? "m=0;" : "m=1;";
		out.append(text, start, KITTY_CHUNK);
		out += "\033\\";
	}
}

// Turns the rows' dots into the text of a transmission (red, green and blue,
// as the picture has no transparency to send, deflated, in base64), in view.text.
bool pack_text(kitty_view &view, const uint8_t *const *rows, int count)
{
	if (!pack_rows(view, rows, count))
		return false;
	view.text.clear();
	base64(view.text, view.packed.data(), view.packed.size());
	return true;
}

const uint8_t *tall_row(const uint8_t *tall, int row)
{
	return tall + (size_t)row * row_dots;
}

// Appends a new image, number id: the tall picture's rows from row 0 on, twice over.
bool upload(std::string &out, kitty_view &view, uint32_t id, const uint8_t *tall)
{
	const uint8_t *rows[KITTY_IMAGE_ROWS];
	for (int r = 0; r < KITTY_IMAGE_ROWS; r++)
		rows[r] = tall_row(tall, r % TALL_PICTURE_ROWS);
	char keys[96];
	snprintf(keys, sizeof keys, "a=t,q=2,f=24,o=z,i=%u,s=%d,v=%d", (unsigned)id, PICTURE_WIDTH, KITTY_IMAGE_HEIGHT);
	if (!pack_text(view, rows, KITTY_IMAGE_ROWS))
		return false;
	transmit_text(out, view.text, keys);
	return true;
}

// Appends the writing of one tall row into both of its places in image id's ring.
bool write_row(std::string &out, kitty_view &view, const uint8_t *tall, int row, int ring_row)
{
	const uint8_t *rows[1] = {tall_row(tall, row)};
	// Packed once: both places get the same dots.
	if (!pack_text(view, rows, 1))
		return false;
	for (int copy = 0; copy < 2; copy++) {
		char keys[96];
		snprintf(keys, sizeof keys, "a=f,q=2,f=24,o=z,i=%u,r=1,x=0,y=%d,s=%d,v=%d", (unsigned)view.shown,
			 (ring_row + copy * TALL_PICTURE_ROWS) * VGA_ROW_SCANS, PICTURE_WIDTH, VGA_ROW_SCANS);
		transmit_text(out, view.text, keys);
	}
	return true;
}

void place(std::string &out, uint32_t id, const graphics_area &area, int line)
{
	char placement[128];
	snprintf(placement, sizeof placement,
		 "\033[%d;%dH\033_Ga=p,q=2,i=%u,p=1,x=0,y=%d,w=%d,h=%d,c=%d,r=%d,C=1\033\\", area.row + 1,
		 area.column + 1, (unsigned)id, line, PICTURE_WIDTH, PICTURE_HEIGHT, area.columns, area.rows);
	out += placement;
}

void delete_image(std::string &out, uint32_t id)
{
	char deletion[48];
	snprintf(deletion, sizeof deletion, "\033_Ga=d,q=2,d=I,i=%u\033\\", (unsigned)id);
	out += deletion;
}

bool same_area(const graphics_area &a, const graphics_area &b)
{
	return a.row == b.row && a.column == b.column && a.columns == b.columns && a.rows == b.rows;
}

}

bool kitty_show(std::string &out, kitty_view &view, const uint8_t *tall, int rolls, const graphics_area &area,
		int first_line)
{
	bool placed = view.shown != 0 && same_area(area, view.area);
	if (rolls < 0 || rolls > KITTY_MOST_ROLLS || view.shown == 0) {
		// Two image numbers in turn: the new image is placed before the old one goes,
		// so that no frame shows neither.
		uint32_t next = view.shown == 1 ? 2 : 1;
		if (!upload(out, view, next, tall))
			return false;
		place(out, next, area, first_line);
		if (view.shown != 0)
			delete_image(out, view.shown);
		view.shown = next;
		view.top = 0;
		view.held_rows = TALL_PICTURE_ROWS;
	} else {
		// Taken into the view only once the frame is made: a frame that could not be is not sent.
		int top = view.top, held = view.held_rows;
		if (rolls > 0) {
			// Each move brought in one row below the others, and the bottom ones were drawn anew.
			top = (top + rolls) % TALL_PICTURE_ROWS;
			int kept = TALL_PICTURE_ROWS - ROLL_NEW_ROWS + 1 - rolls;
			held = held - rolls < kept ? held - rolls : kept;
			if (held < 0)
				held = 0;
		}
		// The rows that came in go out only once shown: at 16 scan lines a
		// frame the bottom one is drawn anew before it ever shows.
		int shown_rows = (first_line + PICTURE_HEIGHT - 1) / VGA_ROW_SCANS + 1;
		if (shown_rows > TALL_PICTURE_ROWS)
			shown_rows = TALL_PICTURE_ROWS;
		bool written = held < shown_rows;
		for (; held < shown_rows; held++) {
			if (!write_row(out, view, tall, held, (top + held) % TALL_PICTURE_ROWS))
				return false;
		}
		if (rolls > 0 || written || !placed || first_line != view.first_line)
			place(out, view.shown, area, top * VGA_ROW_SCANS + first_line);
		view.top = top;
		view.held_rows = held;
	}
	view.area = area;
	view.first_line = first_line;
	return true;
}

void kitty_forget(std::string &out, kitty_view &view)
{
	if (view.shown != 0)
		delete_image(out, view.shown);
	// The link and what was set up for it stay: only what the terminal held is gone.
	int level = view.level;
	std::unique_ptr<kitty_deflater> deflater = std::move(view.deflater);
	view = kitty_view();
	view.level = level;
	view.deflater = std::move(deflater);
}

namespace {

class kitty : public pixel_canvas {
public:
	bool frame(std::string &out, const uint8_t *tall, int rolls, const graphics_area &area, int line) override
	{
		return kitty_show(out, view, tall, rolls, area, line);
	}
	void link_trip(int64_t trip_ms) override { view.level = kitty_level(trip_ms); }
	void forget(std::string &out) override { kitty_forget(out, view); }

private:
	kitty_view view;
};

}

std::unique_ptr<pixel_canvas> kitty_canvas(const graphics_answers &)
{
	return std::unique_ptr<pixel_canvas>(new kitty);
}
