// The animated GIF: the 16 colours as the global colour map, and of each frame
// only the rectangle that changed, left in place under the next, its unchanged
// dots transparent so that they pack into long runs.
//
// GIF counts time in hundredths of a second and viewers slow any frame shorter
// than two, so a GIF frame starts only at every second VGA frame: 35.043 a second,
// each shown two or three hundredths as the running total of the VGA's time says,
// so that the roll moves evenly and the whole lasts as long as on the VGA.
#include <gif_lib.h>
#include <string.h>

#include <utility>
#include <vector>

#include "picture.h"
#include "record_writer.h"

namespace {

#define GIF_DISPOSE_LEAVE 1
#define GIF_DELAY_MAX 65535

// Hundredths of a second, rounded, from the start of the first frame to the start of frame n.
uint64_t hundredths(uint64_t n)
{
	return (n * 2 * 100 * RECORD_RATE_DEN + RECORD_RATE_NUM) / (2 * (uint64_t)RECORD_RATE_NUM);
}

struct rect {
	int left = 0, top = 0, width = 0, height = 0;
};

class gif_writer : public record_writer {
public:
	gif_writer(GifFileType *gif, int width, int height)
		: gif(gif), width(width), height(height), under((size_t)width * height),
		  shown((size_t)width * height), candidate((size_t)width * height), line(width)
	{
	}

	~gif_writer() override
	{
		if (gif)
			EGifCloseFile(gif, nullptr);
	}

	bool wants_picture() const override { return count % 2 == 0; }

	bool frame(const uint8_t *picture) override
	{
		if (count % 2 == 0) {
			if (picture && count == 0) {
				candidate_rect = {0, 0, width, height};
				memcpy(candidate.data(), picture, candidate.size());
				have_candidate = true;
			} else if (picture) {
				candidate_rect = changed(picture);
				have_candidate = candidate_rect.width > 0;
				if (have_candidate)
					memcpy(candidate.data(), picture, candidate.size());
			}
		} else if (have_candidate) {
			// The picture taken at the frame before is shown for two frames at least: it starts a GIF frame.
			if (have_pending && !write_pending(count - 1))
				return false;
			// What was shown is now under the new frame; its buffer takes the next candidate.
			std::swap(under, shown);
			std::swap(shown, candidate);
			pending_first = !have_pending;
			pending_rect = candidate_rect;
			pending_start = count - 1;
			have_pending = true;
			have_candidate = false;
		}
		count++;
		return true;
	}

	bool finish() override
	{
		// A picture taken at the very last frame would last too short a time: that frame
		// stays with the GIF frame before it.
		have_candidate = false;
		if (have_pending && !write_pending(count))
			return false;
		have_pending = false;
		int code = 0;
		GifFileType *closing = gif;
		gif = nullptr;
		if (EGifCloseFile(closing, &code) == GIF_ERROR)
			return fail(code);
		return true;
	}

	uint64_t frames() const override { return count; }

private:
	// The smallest rectangle that holds every dot where picture differs from what is shown.
	rect changed(const uint8_t *picture) const
	{
		int top = 0, bottom = height;
		size_t line = width;
		while (top < height && memcmp(&shown[top * line], picture + top * line, line) == 0)
			top++;
		if (top == height)
			return {};
		while (bottom > top && memcmp(&shown[(bottom - 1) * line], picture + (bottom - 1) * line, line) == 0)
			bottom--;
		int left = width, right = 0;
		for (int y = top; y < bottom; y++) {
			const uint8_t *a = &shown[y * line], *b = picture + y * line;
			int x = 0;
			while (x < left && a[x] == b[x])
				x++;
			left = x < left ? x : left;
			int r = width;
			while (r > right && a[r - 1] == b[r - 1])
				r--;
			right = r > right ? r : right;
		}
		return {left, top, right - left, bottom - top};
	}

	// Writes the frame shown since pending_start, which ends as frame end starts.
	bool write_pending(uint64_t end)
	{
		uint64_t delay = hundredths(end) - hundredths(pending_start);
		rect area = pending_rect;
		do {
			// A hold longer than one GIF delay goes on as one unchanged dot more.
			unsigned part = delay > GIF_DELAY_MAX ? GIF_DELAY_MAX : (unsigned)delay;
			if (!write_image(area, part))
				return false;
			delay -= part;
			area = {area.left, area.top, 1, 1};
		} while (delay > 0);
		return true;
	}

	// A colour that no changed dot of the pending frame has, to mark the unchanged ones; -1 when all 16 are used.
	int unused_colour(const rect &area) const
	{
		bool used[256] = {};
		for (int y = area.top; y < area.top + area.height; y++) {
			const uint8_t *now = &shown[(size_t)y * width], *before = &under[(size_t)y * width];
			for (int x = area.left; x < area.left + area.width; x++)
				used[now[x]] |= now[x] != before[x];
		}
		for (int i = 15; i >= 0; i--) {
			if (!used[i])
				return i;
		}
		return -1;
	}

	bool write_image(const rect &area, unsigned delay)
	{
		int clear = pending_first ? -1 : unused_colour(area);
		GifByteType control[4] = {(GifByteType)(GIF_DISPOSE_LEAVE << 2 | (clear >= 0)), (GifByteType)(delay & 0xFF),
					  (GifByteType)(delay >> 8), (GifByteType)(clear >= 0 ? clear : 0)};
		if (EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, sizeof control, control) == GIF_ERROR ||
		    EGifPutImageDesc(gif, area.left, area.top, area.width, area.height, false, nullptr) == GIF_ERROR)
			return fail(gif->Error);
		for (int y = area.top; y < area.top + area.height; y++) {
			const uint8_t *now = &shown[(size_t)y * width + area.left];
			const uint8_t *before = &under[(size_t)y * width + area.left];
			for (int x = 0; x < area.width; x++)
				line[x] = clear >= 0 && now[x] == before[x] ? (uint8_t)clear : now[x];
			if (EGifPutLine(gif, line.data(), area.width) == GIF_ERROR)
				return fail(gif->Error);
		}
		return true;
	}

	bool fail(int code)
	{
		const char *text = GifErrorString(code);
		reason = text ? text : "cannot write the GIF";
		return false;
	}

	GifFileType *gif;
	int width, height;
	uint64_t count = 0;
	std::vector<uint8_t> under;       // the picture as the GIF shows it before the pending frame
	std::vector<uint8_t> shown;       // the picture as the GIF shows it once the pending frame is up
	std::vector<uint8_t> candidate;   // the picture taken at the last even frame, not yet a GIF frame
	rect candidate_rect;
	bool have_candidate = false;
	rect pending_rect;                // the pending frame's dots, in shown: written once its end is known
	uint64_t pending_start = 0;
	bool have_pending = false;
	bool pending_first = false;       // the first frame: the whole screen, nothing under it
	std::vector<uint8_t> line;
};

}

record_writer *gif_writer_open(const char *path, int width, int height, std::string &error)
{
	int code = 0;
	GifFileType *gif = EGifOpenFileName(path, false, &code);
	if (!gif) {
		error = GifErrorString(code) ? GifErrorString(code) : "cannot open the GIF";
		return nullptr;
	}
	EGifSetGifVersion(gif, true);
	GifColorType colours[16];
	for (int i = 0; i < 16; i++)
		colours[i] = {(GifByteType)(vga_colours[i] >> 16), (GifByteType)(vga_colours[i] >> 8),
			      (GifByteType)vga_colours[i]};
	ColorMapObject *map = GifMakeMapObject(16, colours);
	static const GifByteType loop[3] = {1, 0, 0};   // loop for ever
	bool written = map && EGifPutScreenDesc(gif, width, height, 4, 0, map) != GIF_ERROR &&
		       EGifPutExtensionLeader(gif, APPLICATION_EXT_FUNC_CODE) != GIF_ERROR &&
		       EGifPutExtensionBlock(gif, 11, "NETSCAPE2.0") != GIF_ERROR &&
		       EGifPutExtensionBlock(gif, sizeof loop, loop) != GIF_ERROR &&
		       EGifPutExtensionTrailer(gif) != GIF_ERROR;
	GifFreeMapObject(map);
	if (!written) {
		error = GifErrorString(gif->Error) ? GifErrorString(gif->Error) : "cannot write the GIF";
		EGifCloseFile(gif, nullptr);
		return nullptr;
	}
	return new gif_writer(gif, width, height);
}
