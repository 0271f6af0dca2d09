#include "kitty_output.h"

#include <stdio.h>
#include <string.h>
#include <zlib.h>

#include <vector>

namespace {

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

// Deflates the rows' dots as red, green and blue into packed, a row at a time.
bool pack_rows(kitty_view &view, const uint8_t *const *rows, int count)
{
	uint8_t colours[16][3];
	for (int i = 0; i < 16; i++) {
		colours[i][0] = (uint8_t)(vga_colours[i] >> 16);
		colours[i][1] = (uint8_t)(vga_colours[i] >> 8);
		colours[i][2] = (uint8_t)vga_colours[i];
	}
	const size_t row_dots = (size_t)VGA_ROW_SCANS * PICTURE_WIDTH;
	view.rgb.resize(row_dots * 3);
	view.packed.clear();
	z_stream stream = {};
	if (deflateInit(&stream, 3) != Z_OK)
		return false;
	int status = Z_OK;
	uint8_t out[16384];
	for (int r = 0; r <= count && status == Z_OK; r++) {
		bool last = r == count;
		if (!last) {
			uint8_t *to = view.rgb.data();
			for (size_t dot = 0; dot < row_dots; dot++, to += 3)
				memcpy(to, colours[rows[r][dot]], 3);
		}
		stream.next_in = view.rgb.data();
		stream.avail_in = last ? 0 : (uInt)view.rgb.size();
		do {
			stream.next_out = out;
			stream.avail_out = sizeof out;
			status = deflate(&stream, last ? Z_FINISH : Z_NO_FLUSH);
			view.packed.insert(view.packed.end(), out, out + (sizeof out - stream.avail_out));
		} while (status == Z_OK && (stream.avail_out == 0 || (last && status != Z_STREAM_END)));
		if (!last && status == Z_BUF_ERROR)
			status = Z_OK;
	}
	deflateEnd(&stream);
	return status == Z_STREAM_END;
}

// Appends one command carrying the rows' dots as red, green and blue (the
// picture has no transparency to send), zlib-compressed and in chunks; keys open its first chunk.
bool transmit(std::string &out, kitty_view &view, const char *keys, const uint8_t *const *rows, int count)
{
	if (!pack_rows(view, rows, count))
		return false;
	std::string &text = view.text;
	text.clear();
	base64(text, view.packed.data(), view.packed.size());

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
	return true;
}

const uint8_t *tall_row(const uint8_t *tall, int row)
{
	return tall + (size_t)row * VGA_ROW_SCANS * PICTURE_WIDTH;
}

// Appends a new image, number id: the tall picture's rows from row 0 on, twice over.
bool upload(std::string &out, kitty_view &view, uint32_t id, const uint8_t *tall)
{
	const uint8_t *rows[KITTY_IMAGE_ROWS];
	for (int r = 0; r < KITTY_IMAGE_ROWS; r++)
		rows[r] = tall_row(tall, r % TALL_PICTURE_ROWS);
	char keys[96];
	snprintf(keys, sizeof keys, "a=t,q=2,f=24,o=z,i=%u,s=%d,v=%d", (unsigned)id, PICTURE_WIDTH, KITTY_IMAGE_HEIGHT);
	return transmit(out, view, keys, rows, KITTY_IMAGE_ROWS);
}

// Appends the writing of one tall row into both of its places in image id's ring.
bool write_row(std::string &out, kitty_view &view, const uint8_t *tall, int row, int ring_row)
{
	const uint8_t *rows[1] = {tall_row(tall, row)};
	for (int copy = 0; copy < 2; copy++) {
		char keys[96];
		snprintf(keys, sizeof keys, "a=f,q=2,f=24,o=z,i=%u,r=1,x=0,y=%d,s=%d,v=%d", (unsigned)view.shown,
			 (ring_row + copy * TALL_PICTURE_ROWS) * VGA_ROW_SCANS, PICTURE_WIDTH, VGA_ROW_SCANS);
		if (!transmit(out, view, keys, rows, 1))
			return false;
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
	} else {
		if (rolls > 0) {
			// Each move brought in one row below the others, and the bottom ones were drawn anew.
			view.top = (view.top + rolls) % TALL_PICTURE_ROWS;
			for (int row = TALL_PICTURE_ROWS - ROLL_NEW_ROWS + 1 - rolls; row < TALL_PICTURE_ROWS; row++) {
				if (!write_row(out, view, tall, row, (view.top + row) % TALL_PICTURE_ROWS))
					return false;
			}
		}
		if (rolls > 0 || !placed || first_line != view.first_line)
			place(out, view.shown, area, view.top * VGA_ROW_SCANS + first_line);
	}
	view.area = area;
	view.first_line = first_line;
	return true;
}

void kitty_forget(std::string &out, kitty_view &view)
{
	if (view.shown != 0)
		delete_image(out, view.shown);
	view = kitty_view();
}

namespace {

class kitty : public pixel_canvas {
public:
	bool frame(std::string &out, const uint8_t *tall, int rolls, const graphics_area &area, int line) override
	{
		return kitty_show(out, view, tall, rolls, area, line);
	}
	void forget(std::string &out) override { kitty_forget(out, view); }

private:
	kitty_view view;
};

}

std::unique_ptr<pixel_canvas> kitty_canvas(const graphics_answers &)
{
	return std::unique_ptr<pixel_canvas>(new kitty);
}
