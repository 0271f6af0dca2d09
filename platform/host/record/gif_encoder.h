// The GIF file itself. Each frame's image is compressed by one of a few threads
// of its own, into memory, while the next frames are drawn; the compressed
// images then go into the file in their order.
#ifndef QUORLA_HOST_GIF_ENCODER_H
#define QUORLA_HOST_GIF_ENCODER_H

#include <stdint.h>
#include <stdio.h>

#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

struct gif_image {
	int left, top, width, height;
	unsigned delay;              // hundredths of a second
	std::vector<uint8_t> dots;   // the rectangle's dots, line by line
	// The dots the rectangle covers, as shown before it; empty where nothing is under
	// it. Where given, the dots that stay the same may be written transparent, when
	// that makes the frame smaller.
	std::vector<uint8_t> under;
};

class gif_encoder {
public:
	// Ends the threads; a file not finished is left incomplete, for the caller to remove.
	~gif_encoder();
	// Begins the file open as fd (which stays the caller's) with the screen's size and
	// colours, looping for ever; false with error.
	bool open(int fd, int width, int height, std::string &error);
	// Queues one image, waiting while many are under way; false once writing has failed.
	bool put(gif_image &&image);
	// Why writing failed.
	std::string error();
	// Writes what is queued and ends the file; false, with error, when any of it failed.
	bool finish(std::string &error);

private:
	struct compressed {
		int left, top, width, height;
		unsigned delay;
		int transparent;   // the index that shows what is under it; -1 for none
		int code_size;
		std::vector<uint8_t> codes;   // the LZW codes, packed, before they are cut into sub-blocks
	};
	void compress_all();
	bool write_ready(bool all);
	bool write(const compressed &done);
	bool put_bytes(const void *bytes, size_t count);
	void stop();

	FILE *file = nullptr;
	std::vector<std::thread> workers;
	std::mutex lock;
	std::condition_variable changed;
	std::deque<std::pair<uint64_t, gif_image>> queue;   // images to compress, by number
	std::map<uint64_t, compressed> ready;               // compressed images, by number
	uint64_t next_in = 0, next_out = 0;
	bool closing = false;
	bool failed = false;
	std::string reason;
};

#endif
