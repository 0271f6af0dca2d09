// Keys from standard input when it is redirected: each byte is one key.
#include "keys.h"

#include <unistd.h>

#include "input_bytes.h"

namespace {

class stdin_key_source : public key_source {
public:
	bool ready(uint64_t) override
	{
		return pos < length || fill(0);
	}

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
			size_t got = 0;
			switch (input_read(STDIN_FILENO, buffer, sizeof buffer, timeout, got)) {
			case INPUT_BYTES:
				pos = 0;
				length = got;
				return true;
			case INPUT_END:
				at_end = true;
				return false;
			case INPUT_SIGNAL:
				continue;
			case INPUT_NONE:
			case INPUT_BREAK:
				return false;
			}
		}
		return false;
	}

	uint8_t buffer[4096];
	size_t pos = 0;
	size_t length = 0;
	bool at_end = false;
};

stdin_key_source source;

}

key_source *stdin_keys()
{
	return &source;
}
