// The terminal frontend: the adapter in the terminal quorla runs in, paced at
// the VGA frame rate, in text cells or in pixels, and the terminal's keys as
// the PC keyboard BIOS gives them. This file takes the terminal over and gives
// it back; the input, the text screen and the picture in pixels do the rest.
// Ahead of term.h, whose capability macros take names such as columns and lines.
#include "graphics_screen.h"

#define NCURSES_WIDECHAR 1
#include <curses.h>
// term.h names every capability as a macro (lines, columns, ...): no locals of those names here.
#include <term.h>

#include <fcntl.h>
#include <langinfo.h>
#include <locale.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include "fault_restore.h"
#include "key_modes.h"
#include "keyboard_break.h"
#include "machine.h"
#include "pacer.h"
#include "quote.h"
#include "terminal_frontend.h"
#include "terminal_input.h"
#include "terminal_title.h"
#include "text_screen.h"
#include "title.h"

namespace {

volatile sig_atomic_t window_resized;

void on_window_change(int)
{
	window_resized = 1;
}

class terminal : public frontend {
public:
	void choose(graphics_choice choice, const vga_font *glyphs)
	{
		graphics_wanted = choice;
		font = glyphs;
	}
	bool open() override;
	void retrace(const vga_adapter &vga, const run_status &status) override;
	void paused(const run_status &status) override;
	void close(int status) override;
	// The terminal's keys are standard input's bytes: only a terminal there gives them.
	key_source *keyboard() override { return isatty(STDIN_FILENO) ? &input : nullptr; }

private:
	void set_modes();
	void start_graphics();
	void follow_resize();
	static void follow_resize_call(void *self) { static_cast<terminal *>(self)->follow_resize(); }

	SCREEN *screen = nullptr;
	struct sigaction previous_winch = {};
	frame_pacer pacer = {};
	graphics_choice graphics_wanted;
	const vga_font *font = nullptr;   // the glyphs of the picture in pixels; null: text cells only
	terminal_input input;             // standard input, when it is this terminal
	terminal_input answers;           // the terminal itself, for its answers, when standard input is not it
	int answers_fd = -1;
	text_screen text;
	graphics_screen graphics;   // the picture in pixels, where the terminal shows them
	terminal_title title;
};

// Takes the terminal over: UTF-8 glyphs, the alternate screen, key modes, colours.
bool terminal::open()
{
	// The glyphs go out as UTF-8; a terminal without a UTF-8 locale is taken to be UTF-8 all the same.
	setlocale(LC_CTYPE, "");
	if (strcmp(nl_langinfo(CODESET), "UTF-8") != 0)
		setlocale(LC_CTYPE, "C.UTF-8");

	// Our own handler, set first, keeps ncurses from taking SIGWINCH; no
	// SA_RESTART, so that a blocking wait returns and redraws.
	struct sigaction action = {};
	action.sa_handler = on_window_change;
	sigemptyset(&action.sa_mask);
	sigaction(SIGWINCH, &action, &previous_winch);
	window_resized = 0;

	input.attach(isatty(STDIN_FILENO) ? STDIN_FILENO : -1);
	input.while_waiting(follow_resize_call, this);
	pacer_start(pacer);
	struct termios shell_modes;
	bool modes_known = tcgetattr(STDOUT_FILENO, &shell_modes) == 0;
	screen = newterm(nullptr, stdout, stdin);
	if (!screen) {
		// The terminal was looked up before the run: without it the picture is lost, not the run.
		sigaction(SIGWINCH, &previous_winch, nullptr);
		return true;
	}
	set_term(screen);
	set_modes();
	text.start();
	// ncurses keeps what it has to send, whole, until the first refresh: the title cannot cut into it.
	title.start(STDOUT_FILENO, title_text(machine_status()));
	std::string restore = text.restore_bytes() + title.restore_bytes();
	fault_restore_set(STDOUT_FILENO, restore.data(), restore.size(), modes_known ? &shell_modes : nullptr);
	start_graphics();
	return true;
}

// Asks the terminal what it shows and, where it shows pixels and that is wanted, shows the picture in them.
void terminal::start_graphics()
{
	if (!graphics_choice_probes(graphics_wanted) || !font)
		return;
	// The answers come on the terminal's input, whether or not the keys do.
	wrefresh(stdscr);
	const char *name = ttyname(STDOUT_FILENO);
	int in = name ? ::open(name, O_RDONLY | O_NOCTTY | O_CLOEXEC) : -1;
	if (in < 0)
		return;
	std::string typed;
	bool multiplexed = graphics_multiplexed(getenv("TMUX"), getenv("STY"), getenv("TERM"));
	graphics_answers told = graphics_probe(in, STDOUT_FILENO, GRAPHICS_PROBE_MS, &typed, !multiplexed);
	// What came that was no answer was typed: the keys are the reader's.
	int64_t now = monotonic_ns() / 1000000;
	input.hand_back((const uint8_t *)typed.data(), typed.size(), now);
	const pixel_protocol *protocol = graphics_pick(graphics_wanted, told);
	// Frames are paced by the answers of a terminal that gives them, read where the keys are read.
	answer_source *pace = nullptr;
	int pace_fd = -1;
	if (told.attributes) {
		struct stat keys, screen_device;
		bool same = isatty(STDIN_FILENO) && fstat(STDIN_FILENO, &keys) == 0 &&
			    fstat(STDOUT_FILENO, &screen_device) == 0 && keys.st_rdev == screen_device.st_rdev;
		if (same) {
			pace = &input;
			pace_fd = STDIN_FILENO;
		} else {
			answers_fd = fcntl(in, F_DUPFD_CLOEXEC, 3);
			answers.attach(answers_fd);
			answers.hand_back((const uint8_t *)typed.data(), typed.size(), now);
			pace = &answers;
			pace_fd = answers_fd;
		}
	}
	::close(in);
	if (!protocol)
		return;
	struct winsize window = {};
	ioctl(STDOUT_FILENO, TIOCGWINSZ, &window);
	terminal_size size = graphics_size(COLS, LINES, window.ws_xpixel, window.ws_ypixel, told);
	if (graphics.start(protocol, STDOUT_FILENO, size, *font, pace, told)) {
		text.show_cursor(false);
		if (pace)
			fault_restore_answers(STDOUT_FILENO, pace_fd);
	}
}

// Keys byte by byte without echo; only Ctrl-C stays a signal.
void terminal::set_modes()
{
	cbreak();
	noecho();
	nonl();
	intrflush(stdscr, FALSE);
	// Keys waiting on the terminal must not cut a frame short.
	typeahead(-1);
	leaveok(stdscr, FALSE);
	scrollok(stdscr, FALSE);

	// The interrupt key reaches the PC as a break even while it reads its keys from somewhere else.
	struct termios modes;
	if (tcgetattr(STDOUT_FILENO, &modes) == 0) {
		make_key_modes(modes);
		tcsetattr(STDOUT_FILENO, TCSADRAIN, &modes);
		def_prog_mode();
	}
}

// After a change of the terminal's size, takes the new size and draws the screen afresh.
void terminal::follow_resize()
{
	if (!screen || !window_resized)
		return;
	window_resized = 0;
	struct winsize size;
	bool sized = ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_row > 0 && size.ws_col > 0;
	// The clearing below must not land in the middle of an image.
	graphics.finish_output();
	if (sized)
		resize_term(size.ws_row, size.ws_col);
	// The terminal may have lost or moved what it showed: draw it all afresh.
	werase(stdscr);
	clearok(curscr, TRUE);
	if (graphics.active()) {
		wrefresh(stdscr);
		graphics.resize(graphics_size(COLS, LINES, sized ? size.ws_xpixel : 0, sized ? size.ws_ypixel : 0,
					      graphics_answers()));
		return;
	}
	text.redraw();
}

// Shows the frame when it differs from the one shown, then waits for its moment.
void terminal::retrace(const vga_adapter &vga, const run_status &status)
{
	input.pump();
	if (screen) {
		follow_resize();
		if (graphics.active()) {
			graphics.show(vga, status.frame);
			// Until the frame is due, the terminal gets what it can take of the picture.
			graphics.write_until(pacer.next);
		} else {
			text.show(vga, *status.page);
			// ncurses has sent the whole frame. A picture in pixels keeps the title it started
			// with: a title cannot go out in the middle of an image, nor wait for one.
			title.set(title_text(status));
		}
	}
	pacer_wait(pacer);
}

void terminal::paused(const run_status &status)
{
	if (screen && !graphics.active())
		title.set(title_text(status));
}

// Gives the terminal back as it was before open().
void terminal::close(int)
{
	if (!screen)
		return;
	graphics.stop();
	if (answers_fd >= 0) {
		answers.attach(-1);
		::close(answers_fd);
		answers_fd = -1;
	}
	// ncurses puts back the terminal's modes, its cursor, colours and normal screen.
	endwin();
	title.stop();
	fault_restore_forget(STDOUT_FILENO);
	delscreen(screen);
	screen = nullptr;
	sigaction(SIGWINCH, &previous_winch, nullptr);
}

terminal the_terminal;

}

namespace {

// What the terminfo entry for TERM says of this terminal: unknown, known but with no cursor motion, or usable.
enum terminal_type { TYPE_UNKNOWN, TYPE_NO_CURSOR_MOTION, TYPE_USABLE };

// Looks the terminal's type up in terminfo; nothing is sent to the terminal.
terminal_type look_up_type()
{
	int error = 0;
	if (setupterm(nullptr, STDOUT_FILENO, &error) != OK)
		return TYPE_UNKNOWN;
	const char *cursor_motion = tigetstr((char *)"cup");
	bool usable = cursor_motion && cursor_motion != (char *)-1;
	del_curterm(cur_term);
	return usable ? TYPE_USABLE : TYPE_NO_CURSOR_MOTION;
}

}

frontend *terminal_frontend(graphics_choice graphics, const vga_font *font)
{
	the_terminal.choose(graphics, font);
	if (!isatty(STDOUT_FILENO))
		return nullptr;
	return look_up_type() == TYPE_USABLE ? &the_terminal : nullptr;
}

std::string terminal_type_problem()
{
	if (!isatty(STDOUT_FILENO))
		return "";
	const char *type = getenv("TERM");
	if (!type || !*type)
		return "TERM is not set, so this terminal cannot be drawn on; set it to the terminal's type";
	switch (look_up_type()) {
	case TYPE_USABLE:
		return "";
	case TYPE_UNKNOWN:
		return "no terminfo entry for TERM=" + quote_name(type) +
		       ", so this terminal cannot be drawn on; install ncurses-term or set TERM to a type this system knows";
	case TYPE_NO_CURSOR_MOTION:
		break;
	}
	return "the terminfo entry for TERM=" + quote_name(type) +
	       " has no cursor motion, so this terminal cannot be drawn on";
}
