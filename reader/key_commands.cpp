// The key commands, taken once per row cycle right after a retrace has begun.
#include "reader.h"
#include "../platform/dos.h"

bool handle_keys()
{
	// At most one key a key point: the rest wait for the next key points.
	if (key_ready())
		held_key = read_key();

	if (held_key == KEY_PLUS && scroll_step < ROW_SCANS) {
		scroll_step *= 2;
		held_key = 0;
	}
	if (held_key == KEY_MINUS) {
		if (scroll_step == 1) {
			// At the slowest speed "-" pauses, and the key that ends the pause is held.
			held_key = read_key();
		} else {
			scroll_step /= 2;
			held_key = 0;
		}
	}
	if (held_key == KEY_SPACE) {
		read_key();   // any key resumes, and is dropped
		held_key = 0;
	}
	return held_key == KEY_ESC;
}
