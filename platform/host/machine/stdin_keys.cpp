// Keys from standard input when it is redirected, or a terminal that no
// frontend reads (a recording): each byte is one key.
#include "keys.h"

#include <termios.h>
#include <unistd.h>

#include "fault_restore.h"
#include "input_bytes.h"
#include "key_modes.h"
#include "keyboard_break.h"

namespace {

struct termios shell_modes;   // standard input's terminal modes before the run
bool modes_taken = false;     // the modes were looked at, and changed where standard input is a terminal
bool modes_changed = false;

void give_modes_back()
{
	if (modes_changed) {
		tcsetattr(STDIN_FILENO, TCSADRAIN, &shell_modes);
		fault_restore_forget(STDIN_FILENO);
	}
	modes_changed = false;
}

// A terminal as standard input gives each key as it is typed, without echo:
// its keys act at once. Only the interrupt key stays a signal, a break.
void take_terminal()
{
	if (modes_taken)
		return;
	modes_taken = true;
	if (!isatty(STDIN_FILENO) || tcgetattr(STDIN_FILENO, &shell_modes) != 0)
		return;
	struct termios modes = shell_modes;
	make_key_modes(modes);
	fault_restore_set(STDIN_FILENO, nullptr, 0, &shell_modes);
	if (tcsetattr(STDIN_FILENO, TCSADRAIN, &modes) == 0) {
		modes_changed = true;
		break_at_end(give_modes_back);
	} else {
		fault_restore_forget(STDIN_FILENO);
	}
}

class stdin_key_source : public key_source {
public:
	bool ready(uint64_t) override
	{
		take_terminal();
		return pos < length || fill(0);
	}

	bool read(uint64_t, uint8_t &value) override
	{
		take_terminal();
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
