#include "console_frontend.h"

#include <signal.h>
#include <stdio.h>
#include <windows.h>

#include "console_cells.h"
#include "console_input.h"
#include "console_screen.h"
#include "console_title.h"
#include "machine.h"
#include "pacer.h"
#include "text_cells.h"
#include "title.h"

namespace {

bool is_console(HANDLE handle)
{
	DWORD mode;
	return handle && handle != INVALID_HANDLE_VALUE && GetConsoleMode(handle, &mode);
}

class console : public frontend {
public:
	bool open() override;
	void retrace(const vga_adapter &vga, const run_status &status) override;
	void poll_events() override { input.pump(); }
	void paused(const run_status &status) override { title.set(title_text(status)); }
	void close(int status) override;
	key_source *keyboard() override { return is_console(GetStdHandle(STD_INPUT_HANDLE)) ? &input : nullptr; }

	// Gives the console back from wherever the process ends unforeseen; the
	// filter of unhandled exceptions that was there before, if any, for the rest.
	LPTOP_LEVEL_EXCEPTION_FILTER give_back_at_fault()
	{
		screen.give_back();
		title.stop();
		return previous_filter;
	}

private:
	static void on_resize(void *self) { static_cast<console *>(self)->screen.place_window(); }

	console_screen screen;
	console_title title;
	console_input input;
	frame_pacer pacer = {};
	text_cells text = {};
	console_cells cells = {};
	LPTOP_LEVEL_EXCEPTION_FILTER previous_filter = nullptr;
	void (*previous_abort)(int) = SIG_DFL;
};

console the_console;

// A fault nothing caught: the console comes back before Windows ends the
// process, and the filter set before this one decides what follows.
LONG WINAPI on_fault(EXCEPTION_POINTERS *exception)
{
	LPTOP_LEVEL_EXCEPTION_FILTER previous = the_console.give_back_at_fault();
	return previous ? previous(exception) : EXCEPTION_CONTINUE_SEARCH;
}

// abort(), as an exception nothing catches ends in: the console comes back first.
void on_abort(int)
{
	the_console.give_back_at_fault();
	signal(SIGABRT, SIG_DFL);
	raise(SIGABRT);
}

bool console::open()
{
	HANDLE in = GetStdHandle(STD_INPUT_HANDLE);
	const char *why = "";
	if (!screen.take(GetStdHandle(STD_OUTPUT_HANDLE), is_console(in) ? in : nullptr, why)) {
		fprintf(stderr, "quorla: cannot show the screen in this console: %s\n", why);
		return false;
	}
	title.start(title_text(machine_status()));
	previous_filter = SetUnhandledExceptionFilter(on_fault);
	previous_abort = signal(SIGABRT, on_abort);
	input.attach(is_console(in) ? in : nullptr, on_resize, this);
	pacer_start(pacer);
	return true;
}

void console::retrace(const vga_adapter &vga, const run_status &status)
{
	input.use_page(*status.page);
	input.pump();
	compose_cells(vga, *status.page, text);
	console_cells_from(text, cells);
	screen.show(cells);
	title.set(title_text(status));
	pacer_wait(pacer);
}

void console::close(int)
{
	screen.give_back();
	title.stop();
	SetUnhandledExceptionFilter(previous_filter);
	signal(SIGABRT, previous_abort);
}

}

frontend *console_frontend()
{
	return is_console(GetStdHandle(STD_OUTPUT_HANDLE)) ? &the_console : nullptr;
}
