/*
 * Turns the tall picture into kitty graphics escape sequences, appended to a string the caller
 * writes out. A changed picture is stripped to RGB, compressed, base64-encoded and uploaded in
 * chunks, then placed; a mere scroll or move costs only a new placement. The kitty_view carries
 * what the terminal is taken to hold from call to call, so the appended bytes must reach the
 * terminal in order.
 */
#include "kitty_output.h"

#include <stdio.h>
#include <zlib.h>

#include <vector>

#include "picture.h"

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
	// One or two bytes are left over, padded to four characters: a single byte 77 gives digits 19
	// and 16, so "TQ==".
	if (i < length) {
		uint32_t group = (uint32_t)data[i] << 16 | (i + 1 < length ? (uint32_t)data[i + 1] << 8 : 0);
		out += base64_digits[group >> 18];
		out += base64_digits[group >> 12 & 63];
		out += i + 1 < length ? base64_digits[group >> 6 & 63] : '=';
		out += '=';
	}
}

}

bool kitty_upload(std::string &out, uint32_t id, const uint8_t *tall)
{
	// Three bytes a dot: the picture has no transparency to send.
	static std::vector<uint8_t> rgb(PICTURE_WIDTH * TALL_PICTURE_HEIGHT * 3);
	for (size_t dot = 0; dot < (size_t)PICTURE_WIDTH * TALL_PICTURE_HEIGHT; dot++) {
		rgb[dot * 3] = tall[dot * 4];
		rgb[dot * 3 + 1] = tall[dot * 4 + 1];
		rgb[dot * 3 + 2] = tall[dot * 4 + 2];
	}
	// Sized for the worst case, so compression cannot run out of room. The static buffers are
	// reused by every upload, so calls must not overlap.
	static std::vector<uint8_t> packed(compressBound(rgb.size()));
	uLongf packed_length = packed.size();
	if (compress2(packed.data(), &packed_length, rgb.data(), rgb.size(), 3) != Z_OK)
		return false;
	static std::string text;
	text.clear();
	base64(text, packed.data(), packed_length);

	char keys[96];
	// KITTY_CHUNK is a multiple of four, so no base64 group is split. 10000 characters go out as
	// 4096, 4096 and 1808, with m=1, 1 and 0.
	for (size_t start = 0; start < text.size() || start == 0; start += KITTY_CHUNK) {
		bool last = start + KITTY_CHUNK >= text.size();
		if (start == 0)
			snprintf(keys, sizeof keys, "\033_Ga=t,q=2,f=24,o=z,i=%u,s=%d,v=%d,m=%d;", (unsigned)id,
				 PICTURE_WIDTH, TALL_PICTURE_HEIGHT, last ? 0 : 1);
		else
			snprintf(keys, sizeof keys, "\033_Gm=%d;", last ? 0 : 1);
		out += keys;
		out.append(text, start, KITTY_CHUNK);
		out += "\033\\";
	}
	return true;
}

void kitty_place(std::string &out, uint32_t id, const graphics_area &area, int first_line)
{
	char placement[128];
	snprintf(placement, sizeof placement, "\033[%d;%dH\033_Ga=p,q=2,i=%u,p=1,x=0,y=%d,w=%d,h=%d,c=%d,r=%d,C=1\033\\",
		 area.row + 1, area.column + 1, (unsigned)id, first_line, PICTURE_WIDTH, PICTURE_HEIGHT,
		 area.columns, area.rows);
	out += placement;
}

void kitty_delete(std::string &out, uint32_t id)
{
	char deletion[48];
	snprintf(deletion, sizeof deletion, "\033_Ga=d,q=2,d=I,i=%u\033\\", (unsigned)id);
	out += deletion;
}

bool kitty_show(std::string &out, kitty_view &view, const uint8_t *tall, bool changed,
		const graphics_area &area, int first_line)
{
	if (changed || view.shown == 0) {
		// Two image numbers in turn: the new image is placed before the old one goes,
		// so that no frame shows neither.
		uint32_t next = view.shown == 1 ? 2 : 1;
		// A failed upload has appended nothing and leaves the view as it was, so a later call can
		// try again.
		if (!kitty_upload(out, next, tall))
			return false;
		kitty_place(out, next, area, first_line);
		if (view.shown != 0)
			kitty_delete(out, view.shown);
		view.shown = next;
	} else if (first_line != view.first_line || area.row != view.area.row || area.column != view.area.column ||
		   area.columns != view.area.columns || area.rows != view.area.rows) {
		kitty_place(out, view.shown, area, first_line);
	}
	view.area = area;
	view.first_line = first_line;
	return true;
}

void kitty_forget(std::string &out, kitty_view &view)
{
	if (view.shown != 0)
		kitty_delete(out, view.shown);
	// With shown back at 0, the next kitty_show uploads afresh even if the picture is unchanged.
	view = kitty_view();
}
