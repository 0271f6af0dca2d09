/*
 * Starts and ends a run on the one global PC.
 */
#include "machine.h"

#include "trace.h"

machine pc;

void machine_start(frontend *screen, key_source *keys)
{
	adapter_reset(pc.vga);
	pc.frame = 0;
	pc.in_retrace = false;
	pc.screen = screen;
	pc.keys = keys;
	pc.screen_open = false;
	pc.cells_changed = true;
}

int machine_end(int status)
{
	if (pc.screen_open) {
		// Cleared before close(), so a second call does not close the screen again.
		pc.screen_open = false;
		pc.screen->close();
	}
	trace_event(pc.frame, "exit %d", status);
	trace_flush();
	return status;
}
