// Output to the terminal that never holds up the roll: a frame is taken only
// once the one before it has gone out, and where the terminal's queue tells
// its length (a serial line does; a pseudo-terminal tells 0), once all but a
// little of it has been read; until then frames are passed over and the
// newest one wins.
#ifndef QUORLA_HOST_GRAPHICS_WRITER_H
#define QUORLA_HOST_GRAPHICS_WRITER_H

#include <stddef.h>
#include <stdint.h>

#include <string>

// Bytes the terminal may still have to read when the next frame is taken.
#define GRAPHICS_IN_FLIGHT 16384

class graphics_writer {
public:
	// Writes to fd, which should not block; tty tells whether it is a terminal,
	// whose queue can be asked how much it holds.
	void attach(int fd, bool tty)
	{
		this->fd = fd;
		this->tty = tty;
	}

	// True when a frame may be given: everything before it is out and the terminal has caught up.
	bool ready();

	// Takes these bytes to write after those taken before, and writes what it can now.
	void take(const std::string &bytes);

	// The same, taking the bytes' buffer itself where nothing is left to write
	// before them; bytes is left empty, with the buffer that was written last.
	void take(std::string &&bytes);

	// Writes what it can of the bytes taken, without waiting; false when the terminal has gone.
	bool pump();

	// True while bytes are taken and not written yet.
	bool busy() const { return sent < pending.size(); }

	// Writes everything taken, waiting at most limit_ms for the terminal; true when all went out.
	bool drain(int limit_ms);

	// Writes what was taken as the terminal reads it, until all is out or the
	// monotonic clock reaches due_ns (or a signal comes); false when the terminal has gone.
	bool write_until(int64_t due_ns);

	// Bytes written so far.
	unsigned long long written() const { return total; }

private:
	int fd = -1;
	bool tty = false;
	bool gone = false;
	std::string pending;
	size_t sent = 0;
	unsigned long long total = 0;
};

#endif
