#include "machine.h"

#include <setjmp.h>
#include <stdlib.h>

#include "keyboard_break.h"
#include "trace.h"

machine pc;

// Where a break leaves the reader: the reader holds nothing that needs undoing,
// so its frames are simply left behind.
static jmp_buf run_exit;
static bool running;
static int break_status;

void machine_start(frontend *screen, key_source *keys, const char *document_path)
{
	adapter_reset(pc.vga);
	pc.frame = 0;
	pc.in_retrace = false;
	pc.screen = screen;
	pc.keys = keys;
	pc.screen_open = false;
	pc.cells_changed = true;
	pc.document_path = document_path;
	pc.document_size = 0;
	pc.document_read = 0;
	pc.document_error = nullptr;
}

// Gives the screen back and records the exit status.
static int machine_end(int status)
{
	if (pc.screen_open) {
		pc.screen_open = false;
		pc.screen->close(status);
	}
	trace_event(pc.frame, "exit %d", status);
	trace_flush();
	return status;
}

int machine_run(int (*program)(), frontend *screen, key_source *keys, const char *document_path)
{
	machine_start(screen, keys, document_path);
	int status;
	running = true;
	if (setjmp(run_exit) == 0)
		status = program();
	else
		status = break_status;
	running = false;
	return machine_end(status);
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
	if (running && break_pending())
		machine_break(break_take());
}
