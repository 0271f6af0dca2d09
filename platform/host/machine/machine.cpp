#include "exit_status.h"
#include "machine.h"

#include <setjmp.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include "document_file.h"
#include "keyboard_break.h"
#include "trace.h"

machine pc;

// Where a break leaves the reader: the reader holds nothing that needs undoing,
// so its frames are simply left behind.
static jmp_buf run_exit;
static bool running;
static int break_status;
static uint64_t (*program_held_bytes)();

// The document's name as the user gave it, without its directory.
static const char *served_name()
{
	if (pc.document.input >= 0 && !pc.document.path)
		return "standard input";
	if (!pc.document.path)
		return "quorla.doc";
	return path_last_part(pc.document.path);
}

void machine_start(frontend *screen, key_source *keys, const served_document &document)
{
	adapter_reset(pc.vga);
	pc.frame = 0;
	pc.in_retrace = false;
	pc.screen = screen;
	pc.keys = keys;
	pc.screen_open = false;
	pc.cells_changed = true;
	pc.document = document;
	pc.document_name = served_name();
	pc.document_size = 0;
	pc.document_size_known = false;
	pc.missing_glyphs = 0;
	pc.document_read = 0;
	pc.document_error = nullptr;
	pc.text_handle = -1;
	pc.open_handle = -1;
	pc.preset_row_scan = 0;
	pc.scroll_step = 0;
	pc.key_announced = false;
}

// Gives the screen back and records the exit status. A trace that could not be
// written all through makes the run fail, said once the screen is back.
static int machine_end(int status)
{
	// As DOS does at a program's end, whatever the reader left open goes: after
	// a break, the text's converter and the document, which Windows would not
	// let be deleted while it is open.
	if (pc.text_handle >= 0) {
		pc.missing_glyphs += text_document_missing(pc.text);
		text_document_close(pc.text);
		pc.text_handle = -1;
	}
	if (pc.open_handle >= 0) {
		close(pc.open_handle);
		pc.open_handle = -1;
	}
	if (pc.screen_open) {
		pc.screen_open = false;
		pc.screen->close(status);
	}
	trace_event(pc.frame, "exit %d", status);
	trace_flush();
	if (trace_error()) {
		trace_report_error();
		status = EXIT_SETTINGS;
	}
	return status;
}

int machine_run(int (*program)(), frontend *screen, key_source *keys, const served_document &document,
		uint64_t (*held_bytes)())
{
	machine_start(screen, keys, document);
	program_held_bytes = held_bytes;
	int status;
	running = true;
	if (setjmp(run_exit) == 0)
		status = program();
	else
		status = break_status;
	running = false;
	status = machine_end(status);
	program_held_bytes = nullptr;
	return status;
}

run_status machine_status()
{
	run_status status = {};
	status.frame = pc.frame;
	status.document_name = pc.document_name;
	status.document_named = pc.document.path || pc.document.input < 0;
	status.size_known = pc.document_size_known;
	status.document_size = pc.document_size;
	status.bytes_read = pc.document_read;
	uint64_t held = program_held_bytes ? program_held_bytes() : 0;
	status.bytes_shown = pc.document_read > held ? pc.document_read - held : 0;
	status.scroll_step = pc.scroll_step;
	status.paused = false;
	status.page = pc.document.form.page;
	return status;
}

void machine_break(int status)
{
	if (!running) {
		// Platform operations driven without a run (a test's own steps) have no run to end.
		abort();
	}
	break_status = status;
	longjmp(run_exit, 1);
}

void machine_check_break()
{
	if (running && trace_error())
		machine_break(EXIT_SETTINGS);
	if (running && break_pending())
		machine_break(break_take());
}
