#include "gif_encoder.h"

#include <errno.h>
#include <string.h>
#include <unistd.h>

#include <system_error>

#include "gif_lzw.h"
#include "record_host.h"
#include "palette.h"

#define GIF_DISPOSE_LEAVE 1
#define GIF_WORKERS_MAX 4
#define GIF_BLOCK_MAX 255

namespace {

// What a worker keeps between images: its LZW table and the images it tries.
struct gif_work {
	gif_lzw lzw;
	std::vector<uint8_t> masked, codes;
};

void put_le16(uint8_t *at, unsigned value)
{
	at[0] = (uint8_t)value;
	at[1] = (uint8_t)(value >> 8);
}

// The image with its unchanged dots transparent, into masked: the highest colour
// no changed dot has marks them. False when every colour is taken.
bool mask_unchanged(const gif_image &image, std::vector<uint8_t> &masked, int &clear)
{
	size_t count = image.dots.size();
	masked.resize(count);
	const uint8_t *now = image.dots.data(), *before = image.under.data();
	uint8_t *out = masked.data();
	// 16 stands for "unchanged" until the colour for it is known; these loops vectorise.
	for (size_t i = 0; i < count; i++)
		out[i] = now[i] == before[i] ? 16 : now[i];
	clear = -1;
	for (int colour = 15; colour >= 0 && clear < 0; colour--) {
		if (!memchr(out, colour, count))
			clear = colour;
	}
	if (clear < 0)
		return false;
	for (size_t i = 0; i < count; i++)
		out[i] = out[i] == 16 ? (uint8_t)clear : out[i];
	return true;
}

}

gif_encoder::~gif_encoder()
{
	stop();
	if (file)
		fclose(file);
}

void gif_encoder::stop()
{
	{
		std::lock_guard<std::mutex> hold(lock);
		closing = true;
	}
	changed.notify_all();
	for (std::thread &worker : workers)
		worker.join();
	workers.clear();
}

bool gif_encoder::put_bytes(const void *bytes, size_t count)
{
	if (fwrite(bytes, 1, count, file) == count)
		return true;
	reason = strerror(errno);
	return false;
}

bool gif_encoder::open(int fd, int width, int height, std::string &error)
{
	// A descriptor of its own, closed with the stream, leaves the caller's open.
	int own = record_descriptor_copy(fd);
	file = own < 0 ? nullptr : fdopen(own, "wb");
	if (!file) {
		error = strerror(errno);
		if (own >= 0)
			close(own);
		return false;
	}
	// The screen: 16 colours in the global table (2 to the 3 + 1), 4 bits a primary.
	uint8_t head[13 + 16 * 3] = {'G', 'I', 'F', '8', '9', 'a'};
	put_le16(head + 6, (unsigned)width);
	put_le16(head + 8, (unsigned)height);
	head[10] = 0x80 | 3 << 4 | 3;
	for (int i = 0; i < 16; i++) {
		head[13 + 3 * i] = (uint8_t)(vga_colours[i] >> 16);
		head[14 + 3 * i] = (uint8_t)(vga_colours[i] >> 8);
		head[15 + 3 * i] = (uint8_t)vga_colours[i];
	}
	// The application extension that makes viewers loop: a count of 0, for ever.
	static const uint8_t loop[19] = {0x21, 0xFF, 11,  'N', 'E', 'T', 'S', 'C', 'A', 'P',
					 'E',  '2',  '.', '0', 3,   1,   0,   0,   0};
	if (!put_bytes(head, sizeof head) || !put_bytes(loop, sizeof loop)) {
		error = reason;
		return false;
	}
	// One core is left to draw the frames, of those quorla may run on.
	int cores = record_cores();
	int count = cores > 2 ? cores - 1 : 1;
	try {
		for (int i = 0; i < count && i < GIF_WORKERS_MAX; i++)
			workers.emplace_back(&gif_encoder::compress_all, this);
	} catch (const std::system_error &failure) {
		error = std::string("cannot start a thread to compress with: ") + strerror(failure.code().value());
		return false;
	}
	return true;
}

bool gif_encoder::put(gif_image &&image)
{
	// A few images a thread under way keep the threads busy without holding many frames.
	size_t limit = 2 * workers.size();
	for (;;) {
		if (!write_ready(false))
			return false;
		std::unique_lock<std::mutex> hold(lock);
		if (next_in - next_out < limit) {
			queue.emplace_back(next_in++, std::move(image));
			changed.notify_all();
			return true;
		}
		changed.wait(hold, [this] { return ready.count(next_out) || failed; });
	}
}

std::string gif_encoder::error()
{
	std::lock_guard<std::mutex> hold(lock);
	return reason;
}

bool gif_encoder::finish(std::string &error)
{
	bool written = write_ready(true);
	stop();
	static const uint8_t trailer = 0x3B;
	written = written && put_bytes(&trailer, 1);
	FILE *done = file;
	file = nullptr;
	if (fclose(done) != 0 && written) {
		reason = strerror(errno);
		written = false;
	}
	if (!written)
		error = this->error();
	return written;
}

void gif_encoder::compress_all()
{
	gif_work work;
	for (;;) {
		std::unique_lock<std::mutex> hold(lock);
		changed.wait(hold, [this] { return !queue.empty() || closing; });
		if (queue.empty() || failed)
			return;
		uint64_t number = queue.front().first;
		gif_image image = std::move(queue.front().second);
		queue.pop_front();
		hold.unlock();

		compressed done{image.left, image.top, image.width, image.height, image.delay, -1, 0, {}};
		done.code_size = gif_code_size(image.dots.data(), image.dots.size());
		work.lzw.compress(image.dots.data(), image.dots.size(), done.code_size, done.codes);
		// Unchanged dots made transparent pack into long runs where much stays, but break
		// the runs of a line that moved; the smaller of the two is written.
		int clear = -1;
		if (!image.under.empty() && mask_unchanged(image, work.masked, clear)) {
			int code_size = gif_code_size(work.masked.data(), work.masked.size());
			work.lzw.compress(work.masked.data(), work.masked.size(), code_size, work.codes);
			if (work.codes.size() < done.codes.size()) {
				std::swap(work.codes, done.codes);
				done.code_size = code_size;
				done.transparent = clear;
			}
		}

		hold.lock();
		ready.emplace(number, std::move(done));
		changed.notify_all();
	}
}

// Writes the compressed images that are next in order; with all, waits for every one queued.
bool gif_encoder::write_ready(bool all)
{
	for (;;) {
		std::unique_lock<std::mutex> hold(lock);
		if (all)
			changed.wait(hold, [this] { return ready.count(next_out) || next_out == next_in || failed; });
		if (failed)
			return false;
		auto found = ready.find(next_out);
		if (found == ready.end())
			return true;
		compressed done = std::move(found->second);
		ready.erase(found);
		hold.unlock();
		bool written = write(done);
		hold.lock();
		if (!written) {
			failed = true;
			changed.notify_all();
			return false;
		}
		next_out++;
		changed.notify_all();
	}
}

// One frame into the file: its control block, its descriptor, then its codes in sub-blocks.
bool gif_encoder::write(const compressed &done)
{
	uint8_t head[8 + 10 + 1] = {0x21, 0xF9, 4};
	head[3] = (uint8_t)(GIF_DISPOSE_LEAVE << 2 | (done.transparent >= 0));
	put_le16(head + 4, done.delay);
	head[6] = (uint8_t)(done.transparent >= 0 ? done.transparent : 0);
	head[8] = 0x2C;
	put_le16(head + 9, (unsigned)done.left);
	put_le16(head + 11, (unsigned)done.top);
	put_le16(head + 13, (unsigned)done.width);
	put_le16(head + 15, (unsigned)done.height);
	head[18] = (uint8_t)done.code_size;
	if (!put_bytes(head, sizeof head))
		return false;
	uint8_t block[1 + GIF_BLOCK_MAX];
	for (size_t at = 0; at < done.codes.size(); at += GIF_BLOCK_MAX) {
		size_t length = done.codes.size() - at < GIF_BLOCK_MAX ? done.codes.size() - at : GIF_BLOCK_MAX;
		block[0] = (uint8_t)length;
		memcpy(block + 1, &done.codes[at], length);
		if (!put_bytes(block, length + 1))
			return false;
	}
	static const uint8_t terminator = 0;
	return put_bytes(&terminator, 1);
}
