// The animated GIF: the 16 colours as the global colour map, and of each frame
// only the rectangle that changed, left in place under the next; its unchanged
// dots are transparent only where that makes the frame smaller.
//
// GIF counts time in hundredths of a second and viewers slow any frame shorter
// than two, so a GIF frame starts only at every second VGA frame: 35.043 a second,
// each shown two or three hundredths as the running total of the VGA's time says,
// so that the roll moves evenly and the whole lasts as long as on the VGA.
#include <string.h>

#include <memory>
#include <utility>
#include <vector>

#include "gif_encoder.h"
#include "record_writer.h"

namespace {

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
	explicit gif_writer(const record_size &size)
	    : size(size), width(size.width), height(size.height), under((size_t)width * height),
	      shown((size_t)width * height), candidate((size_t)width * height)
	{
	}

	gif_encoder file;

	bool wants_picture() const override { return count % 2 == 0; }

	bool frame(const uint8_t *picture) override
	{
		if (count % 2 == 0) {
			if (picture) {
				record_grow(size, picture, candidate.data());
				candidate_rect = count == 0 ? rect{0, 0, width, height} : changed(candidate.data());
				have_candidate = candidate_rect.width > 0;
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
		return file.finish(reason);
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

	// Queues the frame shown since pending_start, which ends as frame end starts.
	bool write_pending(uint64_t end)
	{
		uint64_t delay = hundredths(end) - hundredths(pending_start);
		rect area = pending_rect;
		do {
			// A hold longer than one GIF delay goes on as one unchanged dot more.
			unsigned part = delay > GIF_DELAY_MAX ? GIF_DELAY_MAX : (unsigned)delay;
			if (!file.put(image(area, part))) {
				reason = file.error();
				return false;
			}
			delay -= part;
			area = {area.left, area.top, 1, 1};
		} while (delay > 0);
		return true;
	}

	// The pending frame's dots in area, with what they cover where anything is under them.
	gif_image image(const rect &area, unsigned delay) const
	{
		gif_image out{area.left, area.top, area.width, area.height, delay, {}, {}};
		out.dots.resize((size_t)area.width * area.height);
		if (!pending_first)
			out.under.resize(out.dots.size());
		for (int y = 0; y < area.height; y++) {
			size_t from = (size_t)(area.top + y) * width + area.left;
			memcpy(&out.dots[(size_t)y * area.width], &shown[from], area.width);
			if (!pending_first)
				memcpy(&out.under[(size_t)y * area.width], &under[from], area.width);
		}
		return out;
	}

	record_size size;
	int width, height;
	uint64_t count = 0;
	std::vector<uint8_t> under;       // the picture as the GIF shows it before the pending frame
	std::vector<uint8_t> shown;       // the picture as the GIF shows it once the pending frame is up
	std::vector<uint8_t> candidate;   // the picture taken at the last even frame, not yet a GIF frame
	rect candidate_rect;
	bool have_candidate = false;
	rect pending_rect;   // the pending frame's dots, in shown: written once its end is known
	uint64_t pending_start = 0;
	bool have_pending = false;
	bool pending_first = false;   // the first frame: the whole screen, nothing under it
};

}

record_writer *gif_writer_open(int fd, const record_size &size, std::string &error)
{
	std::unique_ptr<gif_writer> writer(new gif_writer(size));
	if (!writer->file.open(fd, size.width, size.height, error))
		return nullptr;
	return writer.release();
}
