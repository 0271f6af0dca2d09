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

// A line of the picture in a PNG image: its filter byte (none), then two dots a byte.
const size_t png_line = 1 + PICTURE_WIDTH / 2;

void put_u32(uint8_t *p, uint32_t value)
{
	p[0] = (uint8_t)(value >> 24);
	p[1] = (uint8_t)(value >> 16);
	p[2] = (uint8_t)(value >> 8);
	p[3] = (uint8_t)value;
}

// Opens a chunk of this type at the end of png, its data to follow; returns where it starts.
size_t open_chunk(std::vector<uint8_t> &png, const char *type)
{
	size_t at = png.size();
	png.resize(at + 8);
	memcpy(&png[at + 4], type, 4);
	return at;
}

// Closes the chunk opened at at: its length before it, its check after it.
void close_chunk(std::vector<uint8_t> &png, size_t at)
{
	uint32_t length = (uint32_t)(png.size() - at - 8);
	put_u32(&png[at], length);
	uint32_t check = (uint32_t)crc32(0, &png[at + 4], length + 4);
	png.resize(png.size() + 4);
	put_u32(&png[png.size() - 4], check);
}

// Makes packed a PNG image of the rows' dots, then blank_rows rows of colour 0,
// in the 16 colours as a palette, four bits a dot: a sixth of the bytes of
// their colours to deflate, and fewer to send.
bool pack_rows(kitty_view &view, const uint8_t *const *rows, int count, int blank_rows)
{
	std::vector<uint8_t> &png = view.packed;
	png.clear();
	static const uint8_t signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
	png.insert(png.end(), signature, signature + sizeof signature);
	size_t at = open_chunk(png, "IHDR");
	uint8_t header[13] = {0, 0, 0, 0, 0, 0, 0, 0, 4, 3, 0, 0, 0};   // 4 bits a dot, a palette
	put_u32(header, PICTURE_WIDTH);
	put_u32(header + 4, (uint32_t)((count + blank_rows) * VGA_ROW_SCANS));
	png.insert(png.end(), header, header + sizeof header);
	close_chunk(png, at);
	at = open_chunk(png, "PLTE");
	for (int i = 0; i < 16; i++) {
		uint8_t colour[3] = {(uint8_t)(vga_colours[i] >> 16), (uint8_t)(vga_colours[i] >> 8),
				     (uint8_t)vga_colours[i]};
		png.insert(png.end(), colour, colour + 3);
	}
	close_chunk(png, at);

	at = open_chunk(png, "IDAT");
	if (!view.deflater)
		view.deflater.reset(new kitty_deflater);
	if (!view.deflater->begin(view.level))
		return false;
	view.lines.resize(VGA_ROW_SCANS * png_line);
	for (int r = 0; r < count + blank_rows; r++) {
		if (r < count) {
			for (int line = 0; line < VGA_ROW_SCANS; line++) {
				const uint8_t *dots = rows[r] + (size_t)line * PICTURE_WIDTH;
				uint8_t *to = view.lines.data() + (size_t)line * png_line;
				*to++ = 0;
				for (size_t x = 0; x < PICTURE_WIDTH; x += 2)
					*to++ = (uint8_t)(dots[x] << 4 | dots[x + 1]);
			}
		} else if (r == count) {
			memset(view.lines.data(), 0, view.lines.size());
		}
		if (!view.deflater->add(png, view.lines.data(), view.lines.size(), r + 1 == count + blank_rows))
			return false;
	}
	close_chunk(png, at);
	close_chunk(png, open_chunk(png, "IEND"));
	return true;
}

// Appends one command carrying the text (the image in base64) in chunks; keys open its first chunk.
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

// Turns the rows' dots, then blank_rows of colour 0, into the text of a
// transmission (a PNG image in base64), in view.text.
bool pack_text(kitty_view &view, const uint8_t *const *rows, int count, int blank_rows)
{
	if (!pack_rows(view, rows, count, blank_rows))
		return false;
	view.text.clear();
	base64(view.text, view.packed.data(), view.packed.size());
	return true;
}

// Appends the copy of count rows of image id's dots from ring row from to ring row to.
void copy_rows(std::string &out, uint32_t id, int from, int to, int count)
{
	char copy[128];
	snprintf(copy, sizeof copy, "\033_Ga=c,q=2,i=%u,r=1,c=1,x=0,y=%d,X=0,Y=%d,w=%d,h=%d,C=1\033\\", (unsigned)id,
		 to * VGA_ROW_SCANS, from * VGA_ROW_SCANS, PICTURE_WIDTH, count * VGA_ROW_SCANS);
	out += copy;
}

const uint8_t *tall_row(const uint8_t *tall, int row)
{
	return tall + (size_t)row * row_dots;
}

// Appends a new image, number id: the tall picture's rows from row 0 on, twice
// over. They are sent once, the second time as rows of colour 0 that cost
// next to nothing, which the terminal then copies the first ones over.
bool upload(std::string &out, kitty_view &view, uint32_t id, const uint8_t *tall)
{
	const uint8_t *rows[TALL_PICTURE_ROWS];
	for (int r = 0; r < TALL_PICTURE_ROWS; r++)
		rows[r] = tall_row(tall, r);
	char keys[64];
	snprintf(keys, sizeof keys, "a=t,q=2,f=100,i=%u", (unsigned)id);
	if (!pack_text(view, rows, TALL_PICTURE_ROWS, KITTY_IMAGE_ROWS - TALL_PICTURE_ROWS))
		return false;
	transmit_text(out, view.text, keys);
	copy_rows(out, id, 0, TALL_PICTURE_ROWS, TALL_PICTURE_ROWS);
	return true;
}

// Appends the writing of one tall row into both of its places in the shown image's ring:
// sent into the first, copied by the terminal into the second.
bool write_row(std::string &out, kitty_view &view, const uint8_t *tall, int row, int ring_row)
{
	const uint8_t *rows[1] = {tall_row(tall, row)};
	if (!pack_text(view, rows, 1, 0))
		return false;
	char keys[96];
	snprintf(keys, sizeof keys, "a=f,q=2,f=100,i=%u,r=1,x=0,y=%d", (unsigned)view.shown, ring_row * VGA_ROW_SCANS);
	transmit_text(out, view.text, keys);
	copy_rows(out, view.shown, ring_row, ring_row + TALL_PICTURE_ROWS, 1);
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
