// The emulated PC the reader runs on: one adapter, one clock, one frontend,
// one key source, the document it serves, and the trace. The platform
// operations act on it; only the machine ends a run.
#ifndef QUORLA_HOST_MACHINE_H
#define QUORLA_HOST_MACHINE_H

#include <stdint.h>

#include "adapter.h"
#include "frontend.h"
#include "keys.h"
#include "text_document.h"

// What the machine serves when the reader opens "quorla.doc". A path alone
// stands for it: that file, as stored.
struct served_document {
	served_document(const char *path = nullptr) : path(path) {}
	const char *path;    // the file; null: quorla.doc in the current directory
	int input = -1;      // a descriptor read in place of a file (standard input, for "-"); -1: none
	bool text = false;   // text in the locale's character set, served in form's code page with CR LF ends
	text_form form;      // the code page the PC holds, and how text is served in it
	const uint8_t *head = nullptr;   // bytes already taken from input, served before the rest of it
	size_t head_size = 0;
};

struct machine {
	vga_adapter vga;
	uint64_t frame;    // F: the count of retraces begun
	bool in_retrace;   // the phase: retrace, or display
	frontend *screen;
	key_source *keys;
	bool screen_open;
	bool cells_changed;           // display memory written since cells_hash was taken
	uint64_t cells_hash;          // the cells' part of the frame hash, kept while only registers change
	served_document document;     // what is served as "quorla.doc"
	const char *document_name;    // its name as the user gave it, without the directory
	uint64_t document_size;       // bytes in the open document, when document_size_known
	bool document_size_known;     // the document is a regular file (not a pipe)
	uint64_t document_read;       // bytes of it the reader has read so far
	const char *document_error;   // why the last open failed, in words; null after one that worked
	text_document text;           // the document served as text, while text_handle is open
	size_t missing_glyphs;        // characters of the text served this run that had no glyph and show as '?'
	int16_t text_handle;          // the reader's handle of it; -1 when there is none
	int text_fd;                  // the descriptor the converter reads it from
	int16_t open_handle;          // the document the reader holds open; -1 when none
	size_t head_served;           // bytes of document.head served to the open document so far
	uint8_t preset_row_scan;      // the value last written to the preset row scan
	bool key_announced;           // the last key_ready said a key waits, and no key was read since
	uint8_t scroll_step;          // scan lines the roll rises a frame, as its writes show; 0 before it starts
};

extern machine pc;

// Powers the PC on afresh: clock at frame 0 in display, no mode set, nothing
// shown; document is served when the reader opens "quorla.doc".
void machine_start(frontend *screen, key_source *keys, const served_document &document = served_document());

// Powers the PC on and runs program (the reader's entry) once; returns the exit
// status, which is a break's own status when a keyboard break ended the run.
// The screen is given back and the exit traced either way. held_bytes, when
// given, tells how many bytes the program has read and not yet shown.
int machine_run(int (*program)(), frontend *screen, key_source *keys,
		const served_document &document = served_document(), uint64_t (*held_bytes)() = nullptr);

// The run as it stands now, as frontends are told it.
run_status machine_status();

// Takes a waiting keyboard break, or a failed trace write: the run ends here with
// its status. Only the machine's own operations call it, while machine_run runs the reader.
void machine_check_break();

// Ends the run now with this status, as a keyboard break does.
[[noreturn]] void machine_break(int status);

#endif
