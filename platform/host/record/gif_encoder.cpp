#include "gif_encoder.h"

#include <gif_lib.h>

#include "palette.h"
#include "picture.h"

#define GIF_DISPOSE_LEAVE 1
#define GIF_QUEUE_MAX 4

static std::string gif_reason(int code)
{
	const char *text = GifErrorString(code);
	return text ? text : "cannot write the GIF";
}

gif_encoder::~gif_encoder()
{
	if (worker.joinable()) {
		{
			std::lock_guard<std::mutex> hold(lock);
			closing = true;
			failed = true;   // nothing more is written
		}
		changed.notify_all();
		worker.join();
	}
	if (gif)
		EGifCloseFile((GifFileType *)gif, nullptr);
}

bool gif_encoder::open(const char *path, int width, int height, std::string &error)
{
	int code = 0;
	GifFileType *file = EGifOpenFileName(path, false, &code);
	if (!file) {
		error = gif_reason(code);
		return false;
	}
	gif = file;
	EGifSetGifVersion(file, true);
	GifColorType colours[16];
	for (int i = 0; i < 16; i++)
		colours[i] = {(GifByteType)(vga_colours[i] >> 16), (GifByteType)(vga_colours[i] >> 8),
			      (GifByteType)vga_colours[i]};
	ColorMapObject *map = GifMakeMapObject(16, colours);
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
	worker = std::thread(&gif_encoder::run, this);
	return true;
}

bool gif_encoder::put(gif_image &&image)
{
	std::unique_lock<std::mutex> hold(lock);
	changed.wait(hold, [this] { return queue.size() < GIF_QUEUE_MAX || failed; });
	if (failed)
		return false;
	queue.push_back(std::move(image));
	changed.notify_all();
	return true;
}

std::string gif_encoder::error()
{
	std::lock_guard<std::mutex> hold(lock);
	return reason;
}

bool gif_encoder::finish(std::string &error)
{
	{
		std::lock_guard<std::mutex> hold(lock);
		closing = true;
	}
	changed.notify_all();
	worker.join();
	GifFileType *file = (GifFileType *)gif;
	gif = nullptr;
	int code = 0;
	if (failed) {
		EGifCloseFile(file, nullptr);
		error = reason;
		return false;
	}
	if (EGifCloseFile(file, &code) == GIF_ERROR) {
		error = gif_reason(code);
		return false;
	}
	return true;
}

void gif_encoder::run()
{
	for (;;) {
		std::unique_lock<std::mutex> hold(lock);
		changed.wait(hold, [this] { return !queue.empty() || closing; });
		if (queue.empty() || failed)
			return;
		gif_image image = std::move(queue.front());
		queue.pop_front();
		changed.notify_all();
		hold.unlock();
		bool ok = write(image);
		if (!ok) {
			hold.lock();
			failed = true;
			reason = gif_reason(((GifFileType *)gif)->Error);
			changed.notify_all();
			return;
		}
	}
}

bool gif_encoder::write(const gif_image &image)
{
	GifFileType *file = (GifFileType *)gif;
	GifByteType control[4] = {(GifByteType)(GIF_DISPOSE_LEAVE << 2 | (image.transparent >= 0)),
				  (GifByteType)(image.delay & 0xFF), (GifByteType)(image.delay >> 8),
				  (GifByteType)(image.transparent >= 0 ? image.transparent : 0)};
	if (EGifPutExtension(file, GRAPHICS_EXT_FUNC_CODE, sizeof control, control) == GIF_ERROR ||
	    EGifPutImageDesc(file, image.left, image.top, image.width, image.height, false, nullptr) == GIF_ERROR)
		return false;
	for (int y = 0; y < image.height; y++) {
		// giflib takes the line as writable, but only reads it.
		if (EGifPutLine(file, const_cast<uint8_t *>(&image.dots[(size_t)y * image.width]), image.width) == GIF_ERROR)
			return false;
	}
	return true;
}
