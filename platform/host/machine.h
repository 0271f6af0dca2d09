// The emulated PC the reader runs on: one adapter, one clock, one frontend,
// one key source, and the trace. The platform operations act on it.
#ifndef QUORLA_HOST_MACHINE_H
#define QUORLA_HOST_MACHINE_H

#include <stdint.h>
#include <stdio.h>
#include "adapter.h"
#include "frontend.h"
#include "keys.h"

struct machine {
	vga_adapter vga;
	uint64_t frame;      // F: the count of retraces begun
	bool in_retrace;     // the phase: retrace, or display
	frontend *screen;
	key_source *keys;
	bool screen_open;
	bool cells_changed;   // display memory written since cells_hash was taken
	uint64_t cells_hash;  // the cells' part of the frame hash, kept while only registers change
};

extern machine pc;

// Powers the PC on afresh: clock at frame 0 in display, no mode set, nothing shown.
void machine_start(frontend *screen, key_source *keys);

// Ends the run: gives the screen back and records the exit status; returns it.
int machine_end(int status);

#endif
