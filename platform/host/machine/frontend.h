// A frontend shows the emulated adapter to a person: a window, a terminal, or
// nothing at all. It paces the frames in real time where it has a screen.
#ifndef QUORLA_HOST_FRONTEND_H
#define QUORLA_HOST_FRONTEND_H

#include <stdint.h>
#include "adapter.h"
#include "keys.h"

class frontend {
public:
	virtual ~frontend() = default;
	// The first mode set: take over the screen. Nothing is shown before it. False,
	// with the reason said in quorla's own words, when the screen cannot be had.
	virtual bool open() { return true; }
	// A retrace has begun: show the frame just drawn, and return at its moment in real time.
	// What happens meanwhile (a key, a closed window, a lost terminal) is told through
	// the keyboard and break_request, never by ending the process.
	virtual void retrace(const vga_adapter &vga, uint64_t frame) { (void)vga; (void)frame; }
	// Give the screen back as it was before open(); called once, only after open(),
	// with the run's exit status (a break's own status when a break ended it).
	virtual void close(int status) { (void)status; }
	// The keyboard of this frontend, used when standard input is a terminal or /dev/null; null when it has none.
	virtual key_source *keyboard() { return nullptr; }
};

// Shows nothing and runs in virtual time.
frontend *none_frontend();

#endif
