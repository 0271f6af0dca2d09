// Keys from standard input when it is redirected: each byte is one key.
#include "keys.h"

#include <errno.h>
#include <poll.h>
#include <unistd.h>

#include "keyboard_break.h"

namespace {

class stdin_key_source : public key_source {
public:
	bool ready(uint64_t) override { return pos < length || fill(0); }

	bool read(uint64_t, uint8_t &value) override
	{
		if (pos == length && !fill(-1))
			return false;
		value = buffer[pos++];
		return true;
	}

private:
	// Reads what standard input has, waiting up to timeout ms (-1: for ever); false when none came.
	bool fill(int timeout)
	{
		while (!at_end) {
			struct pollfd want = {STDIN_FILENO, POLLIN, 0};
			int ready = poll(&want, 1, timeout);
			if (ready < 0 && errno == EINTR) {
				// A break cuts the wait short; the machine takes it.
				if (break_pending())
					return false;
				continue;
			}
			if (ready == 0)
				return false;
			ssize_t got = ready > 0 ? ::read(STDIN_FILENO, buffer, sizeof buffer) : -1;
			if (got < 0 && (errno == EINTR || errno == EAGAIN))
				continue;
			if (got <= 0) {
				at_end = true;   // end of input, or an input that cannot be read
				return false;
			}
			pos = 0;
			length = (size_t)got;
			return true;
		}
		return false;
	}

	unsigned char buffer[4096];
	size_t pos = 0;
	size_t length = 0;
	bool at_end = false;
};

}

key_source *stdin_keys()
{
	static stdin_key_source source;
	return &source;
}
