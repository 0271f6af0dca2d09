// The floor of the picture in pixels: the least a program can spend putting
// quorla's own bytes on the terminal. It writes a captured stream of frames
// (each ending with the device attributes query, as quorla's do) to standard
// output, one frame a period at the rate given, with plain blocking writes,
// and reads and drops the terminal's answers on standard input. The frames
// go round again when the capture ends. It writes no status; its CPU is
// read from outside.
//
// Usage: byte_floor FRAMES_FILE FRAMES_PER_SECOND SECONDS
#define _GNU_SOURCE
#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

static const char frame_end[] = "\033[c";

static int64_t now_ns(void)
{
	struct timespec t;
	clock_gettime(CLOCK_MONOTONIC, &t);
	return (int64_t)t.tv_sec * 1000000000 + t.tv_nsec;
}

// Reads and drops what the terminal has sent, waiting at most wait_ms for it.
static void drain_answers(int wait_ms)
{
	char answers[4096];
	struct pollfd want = {STDIN_FILENO, POLLIN, 0};
	while (poll(&want, 1, wait_ms) > 0) {
		if (read(STDIN_FILENO, answers, sizeof answers) <= 0)
			return;
		wait_ms = 0;
	}
}

static void write_all(const char *bytes, size_t length)
{
	while (length > 0) {
		ssize_t put = write(STDOUT_FILENO, bytes, length);
		if (put < 0 && errno == EINTR)
			continue;
		if (put <= 0)
			exit(1);
		bytes += put;
		length -= (size_t)put;
	}
}

int main(int argc, char **argv)
{
	if (argc != 4) {
		fprintf(stderr, "usage: byte_floor FRAMES_FILE FRAMES_PER_SECOND SECONDS\n");
		return 2;
	}
	FILE *file = fopen(argv[1], "rb");
	if (!file) {
		perror(argv[1]);
		return 1;
	}
	size_t size = 0, room = 1 << 20;
	char *stream = malloc(room);
	size_t got;
	while (stream && (got = fread(stream + size, 1, room - size, file)) > 0) {
		size += got;
		if (size == room)
			stream = realloc(stream, room *= 2);
	}
	fclose(file);
	double rate = atof(argv[2]);
	double seconds = atof(argv[3]);
	if (!stream || size == 0 || rate <= 0 || seconds <= 0) {
		fprintf(stderr, "byte_floor: nothing to write\n");
		return 1;
	}

	// Answers read as they come and never echoed, as quorla has its terminal.
	struct termios modes;
	if (tcgetattr(STDIN_FILENO, &modes) == 0) {
		modes.c_lflag &= ~(tcflag_t)(ICANON | ECHO);
		modes.c_cc[VMIN] = 1;
		modes.c_cc[VTIME] = 0;
		tcsetattr(STDIN_FILENO, TCSANOW, &modes);
	}

	int64_t period = (int64_t)(1e9 / rate), start = now_ns(), end = start + (int64_t)(seconds * 1e9);
	int64_t due = start;
	size_t at = 0;
	while (now_ns() < end) {
		const char *found = memmem(stream + at, size - at, frame_end, sizeof frame_end - 1);
		size_t stop = found ? (size_t)(found - stream) + sizeof frame_end - 1 : size;
		write_all(stream + at, stop - at);
		at = stop < size ? stop : 0;
		due += period;
		for (int64_t left; (left = due - now_ns()) > 0;)
			drain_answers((int)((left + 999999) / 1000000));
	}
	drain_answers(200);
	return 0;
}
