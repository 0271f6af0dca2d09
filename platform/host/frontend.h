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
	// The first mode set: take over the screen. Nothing is shown before it.
	virtual void open() {}
	// A retrace has begun: show the frame just drawn, and return at its moment in real time.
	virtual void retrace(const vga_adapter &vga, uint64_t frame) { (void)vga; (void)frame; }
	// Give the screen back as it was before open(); called once, only after open().
	virtual void close() {}
	// The keyboard of this frontend, used when standard input is a terminal or /dev/null; null when it has none.
	virtual key_source *keyboard() { return nullptr; }
};

// Shows nothing and runs in virtual time.
frontend *none_frontend();

// The ncursesw terminal; null when there is no terminal to draw on.
frontend *terminal_frontend();

// The SDL2 window; null when no graphical display can be opened or, PC_DISPLAY
// unset, no console font serves. A PC_FONT that cannot be used ends the process
// with status 1 and the reason, before anything is shown.
frontend *window_frontend();

#endif
