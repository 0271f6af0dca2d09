// The GIF file itself, written by a thread of its own: the frames' images are
// compressed there while the next frames are drawn.
#ifndef QUORLA_HOST_GIF_ENCODER_H
#define QUORLA_HOST_GIF_ENCODER_H

#include <stdint.h>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

struct gif_image {
	int left, top, width, height;
	unsigned delay;               // hundredths of a second
	int transparent;              // the index that shows what is under it; -1 for none
	std::vector<uint8_t> dots;    // the rectangle's dots, line by line
};

class gif_encoder {
public:
	// Ends the thread; a file not finished is left incomplete, for the caller to remove.
	~gif_encoder();
	// Creates the file at path with the screen's size and colours, looping for ever; false with error.
	bool open(const char *path, int width, int height, std::string &error);
	// Queues one image, waiting while a few are queued already; false once writing has failed.
	bool put(gif_image &&image);
	// Why writing failed.
	std::string error();
	// Writes what is queued and ends the file; false, with error, when any of it failed.
	bool finish(std::string &error);

private:
	void run();
	bool write(const gif_image &image);

	void *gif = nullptr;
	std::thread worker;
	std::mutex lock;
	std::condition_variable changed;
	std::deque<gif_image> queue;
	bool closing = false;
	bool failed = false;
	std::string reason;
};

#endif
