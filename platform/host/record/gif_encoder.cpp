#include "gif_encoder.h"

#include <gif_lib.h>
#include <string.h>

#include "palette.h"

#define GIF_DISPOSE_LEAVE 1
#define GIF_WORKERS_MAX 4

static std::string gif_reason(int code)
{
	const char *text = GifErrorString(code);
	return text ? text : "cannot write the GIF";
}

static ColorMapObject *vga_map()
{
	GifColorType colours[16];
	for (int i = 0; i < 16; i++)
		colours[i] = {(GifByteType)(vga_colours[i] >> 16), (GifByteType)(vga_colours[i] >> 8),
			      (GifByteType)vga_colours[i]};
	return GifMakeMapObject(16, colours);
}

gif_encoder::~gif_encoder()
{
	stop();
	if (gif)
		EGifCloseFile((GifFileType *)gif, nullptr);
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

bool gif_encoder::open(const char *path, int width, int height, std::string &error)
{
	this->width = width;
	this->height = height;
	int code = 0;
	GifFileType *file = EGifOpenFileName(path, false, &code);
	if (!file) {
		error = gif_reason(code);
		return false;
	}
	gif = file;
	EGifSetGifVersion(file, true);
	ColorMapObject *map = vga_map();
	static const GifByteType loop[3] = {1, 0, 0};   // sub-block 1: the count of loops, 0 for ever
	bool written = map && EGifPutScreenDesc(file, width, height, 4, 0, map) != GIF_ERROR &&
		       EGifPutExtensionLeader(file, APPLICATION_EXT_FUNC_CODE) != GIF_ERROR &&
		       EGifPutExtensionBlock(file, 11, "NETSCAPE2.0") != GIF_ERROR &&
		       EGifPutExtensionBlock(file, sizeof loop, loop) != GIF_ERROR &&
		       EGifPutExtensionTrailer(file) != GIF_ERROR;
	GifFreeMapObject(map);
	if (!written) {
		error = gif_reason(file->Error);
		return false;
	}
	unsigned cores = std::thread::hardware_concurrency();
	unsigned count = cores > 2 ? cores - 1 : 1;
	for (unsigned i = 0; i < count && i < GIF_WORKERS_MAX; i++)
		workers.emplace_back(&gif_encoder::compress_all, this);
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
	GifFileType *file = (GifFileType *)gif;
	gif = nullptr;
	int code = 0;
	if (!written) {
		EGifCloseFile(file, nullptr);
		error = this->error();
		return false;
	}
	if (EGifCloseFile(file, &code) == GIF_ERROR) {
		error = gif_reason(code);
		return false;
	}
	return true;
}

void gif_encoder::compress_all()
{
	for (;;) {
		std::unique_lock<std::mutex> hold(lock);
		changed.wait(hold, [this] { return !queue.empty() || closing; });
		if (queue.empty() || failed)
			return;
		uint64_t number = queue.front().first;
		gif_image image = std::move(queue.front().second);
		queue.pop_front();
		hold.unlock();
		compressed done;
		bool ok = compress(image, done);
		hold.lock();
		if (!ok) {
			failed = true;
			reason = "cannot compress a GIF frame";
		} else {
			ready.emplace(number, std::move(done));
		}
		changed.notify_all();
	}
}

// Gathers what giflib writes into memory.
static int to_memory(GifFileType *file, const GifByteType *bytes, int count)
{
	auto *out = (std::vector<uint8_t> *)file->UserData;
	out->insert(out->end(), bytes, bytes + count);
	return count;
}

// Compresses the image as giflib does for a file of the same colours, keeping only
// the LZW data that follows its image descriptor and code size.
bool gif_encoder::compress(gif_image &image, compressed &out)
{
	std::vector<uint8_t> bytes;
	int code = 0;
	GifFileType *memory = EGifOpen(&bytes, to_memory, &code);
	if (!memory)
		return false;
	ColorMapObject *map = vga_map();
	bool ok = map && EGifPutScreenDesc(memory, width, height, 4, 0, map) != GIF_ERROR;
	GifFreeMapObject(map);
	size_t start = bytes.size();
	ok = ok && EGifPutImageDesc(memory, 0, 0, image.width, image.height, false, nullptr) != GIF_ERROR;
	// The descriptor, then the code size: the LZW data's sub-blocks start after them.
	size_t blocks = bytes.size();
	for (int y = 0; ok && y < image.height; y++)
		ok = EGifPutLine(memory, &image.dots[(size_t)y * image.width], image.width) != GIF_ERROR;
	size_t end = bytes.size();
	EGifCloseFile(memory, nullptr);
	if (!ok || blocks <= start)
		return false;
	out.code_size = bytes[blocks - 1];
	out.blocks.assign(bytes.begin() + (long)blocks, bytes.begin() + (long)end);
	image.dots = {};
	out.image = std::move(image);
	return true;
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
		if (!write(done)) {
			hold.lock();
			failed = true;
			reason = gif_reason(((GifFileType *)gif)->Error);
			changed.notify_all();
			return false;
		}
		hold.lock();
		next_out++;
		changed.notify_all();
	}
}

// One frame into the file: its control block, its descriptor, then its LZW data as compressed.
bool gif_encoder::write(const compressed &done)
{
	GifFileType *file = (GifFileType *)gif;
	const gif_image &image = done.image;
	GifByteType control[4] = {(GifByteType)(GIF_DISPOSE_LEAVE << 2 | (image.transparent >= 0)),
				  (GifByteType)(image.delay & 0xFF), (GifByteType)(image.delay >> 8),
				  (GifByteType)(image.transparent >= 0 ? image.transparent : 0)};
	if (EGifPutExtension(file, GRAPHICS_EXT_FUNC_CODE, sizeof control, control) == GIF_ERROR ||
	    EGifPutImageDesc(file, image.left, image.top, image.width, image.height, false, nullptr) == GIF_ERROR)
		return false;
	// The descriptor has written the same code size; the sub-blocks go after it as they are.
	size_t at = 0;
	bool first = true;
	while (at < done.blocks.size() && done.blocks[at] != 0) {
		const GifByteType *block = &done.blocks[at];
		if ((first ? EGifPutCode(file, done.code_size, block) : EGifPutCodeNext(file, block)) == GIF_ERROR)
			return false;
		first = false;
		at += block[0] + 1u;
	}
	return EGifPutCodeNext(file, nullptr) != GIF_ERROR;
}
