// Where the emulated PC's keys come from: redirected standard input, a
// frontend's keyboard, or a script in the tests.
#ifndef QUORLA_HOST_KEYS_H
#define QUORLA_HOST_KEYS_H

#include <stdint.h>

class key_source {
public:
	virtual ~key_source() = default;
	// True when a key can be read at once at this frame.
	virtual bool ready(uint64_t frame) = 0;
	// Waits for a key; false when none can ever come, which the PC takes as a break,
	// or when a break is pending, which the PC then takes.
	virtual bool read(uint64_t frame, uint8_t &value) = 0;
};

// Bytes of standard input, unchanged, when it is not a terminal.
key_source *stdin_keys();

#endif
