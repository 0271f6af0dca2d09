// The emulated PC the reader runs on: one adapter, one clock, one frontend,
// one key source, the document it serves, and the trace. The platform
// operations act on it; only the machine ends a run.
#ifndef QUORLA_HOST_MACHINE_H
#define QUORLA_HOST_MACHINE_H

#include <stdint.h>

#include "adapter.h"
#include "frontend.h"
#include "keys.h"

struct machine {
	vga_adapter vga;
	uint64_t frame;       // F: the count of retraces begun
	bool in_retrace;      // the phase: retrace, or display
	frontend *screen;
	key_source *keys;
	bool screen_open;
	bool cells_changed;   // display memory written since cells_hash was taken
	uint64_t cells_hash;  // the cells' part of the frame hash, kept while only registers change
	const char *document_path;   // the file served as "quorla.doc"; null: quorla.doc itself
	uint64_t document_size;      // bytes in the open document; 0 when it has no size (a pipe)
	uint64_t document_read;      // bytes of it the reader has read so far
	const char *document_error;  // why the last open failed, in words; null after one that worked
};

extern machine pc;

// Powers the PC on afresh: clock at frame 0 in display, no mode set, nothing
// shown; document_path (null for none) is served when the reader opens "quorla.doc".
void machine_start(frontend *screen, key_source *keys, const char *document_path = nullptr);

// Powers the PC on and runs program (the reader's entry) once; returns the exit
// status, which is a break's own status when a keyboard break ended the run.
// The screen is given back and the exit traced either way.
int machine_run(int (*program)(), frontend *screen, key_source *keys, const char *document_path = nullptr);

// Takes a waiting keyboard break: the run ends here with its status. Only the
// machine's own operations call it, while machine_run runs the reader.
void machine_check_break();

// Ends the run now with this status, as a keyboard break does.
[[noreturn]] void machine_break(int status);

#endif
