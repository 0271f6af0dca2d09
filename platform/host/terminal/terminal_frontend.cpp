// The terminal frontend: the adapter's picture in a terminal through
// ncursesw, paced at the VGA frame rate, and the terminal's keys as the PC
// keyboard BIOS gives them.
// Ahead of term.h, whose capability macros take names such as columns and lines.
#include "graphics_screen.h"

#define NCURSES_WIDECHAR 1
#include <curses.h>
// term.h names every capability as a macro (lines, columns, ...): no locals of those names here.
#include <term.h>

#include <errno.h>
#include <fcntl.h>
#include <langinfo.h>
#include <locale.h>
#include <poll.h>
#include <signal.h>
#include <stdio.h>
#include <string.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include "keyboard_break.h"
#include "terminal_frontend.h"
#include "pacer.h"
#include "palette.h"
#include "terminal_colours.h"
#include "terminal_keys.h"
#include "terminal_picture.h"

namespace {

volatile sig_atomic_t window_resized;

void on_window_change(int)
{
	window_resized = 1;
}

int64_t now_ms()
{
	return monotonic_ns() / 1000000;
}

class terminal : public frontend, public key_source {
public:
	void choose(graphics_choice choice, const vga_font *glyphs)
	{
		graphics_wanted = choice;
		font = glyphs;
	}
	bool open() override;
	void retrace(const vga_adapter &vga, const run_status &status) override;
	void close(int status) override;
	// The terminal's keys are standard input's bytes: only a terminal there gives them.
	key_source *keyboard() override { return isatty(STDIN_FILENO) ? this : nullptr; }

	bool ready(uint64_t frame) override;
	bool read(uint64_t frame, uint8_t &value) override;

private:
	void set_modes();
	void set_colours();
	void start_graphics();
	void draw(const terminal_picture &picture);
	void draw_row(const terminal_picture &picture, int row, int width);
	int colour_pair(uint8_t foreground, uint8_t background);
	void follow_resize();
	void pump_input();
	void decode_input();
	void push_key(uint8_t value);

	SCREEN *screen = nullptr;
	struct sigaction previous_winch = {};
	frame_pacer pacer = {};
	colour_depth depth = COLOURS_NONE;
	int pairs[16][8] = {};   // colour pair of each VGA foreground and background; 0: none yet
	int next_pair = 1;
	int cursor_shown = -1;   // what curs_set was last told
	terminal_picture shown = {};
	bool shown_valid = false;   // false until a picture has been drawn, and after a resize
	graphics_choice graphics_wanted = CHOOSE_AUTO;
	const vga_font *font = nullptr;   // the glyphs of the picture in pixels; null: text cells only
	graphics_screen graphics;         // the picture in pixels, where the terminal shows them

	bool reads_keys = false;   // standard input is this terminal
	bool input_closed = false;
	uint8_t pending[64];   // bytes that may still become part of an escape sequence
	size_t pending_length = 0;
	int64_t pending_since = 0;   // when the last byte came in
	uint8_t keys[256];           // PC key values waiting for the reader, a ring
	unsigned keys_head = 0, keys_count = 0;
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

	reads_keys = isatty(STDIN_FILENO);
	pacer_start(pacer);
	screen = newterm(nullptr, stdout, stdin);
	if (!screen) {
		// The terminal was looked up before the run: without it the picture is lost, not the run.
		sigaction(SIGWINCH, &previous_winch, nullptr);
		return true;
	}
	set_term(screen);
	set_modes();
	set_colours();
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
	graphics_answers answers = graphics_probe(in, STDOUT_FILENO, GRAPHICS_PROBE_MS);
	::close(in);
	graphics_mode mode = graphics_pick(graphics_wanted, answers);
	if (mode == GRAPHICS_TEXT)
		return;
	struct winsize window = {};
	ioctl(STDOUT_FILENO, TIOCGWINSZ, &window);
	terminal_size size = graphics_size(COLS, LINES, window.ws_xpixel, window.ws_ypixel, answers);
	if (graphics.start(mode, STDOUT_FILENO, size, *font)) {
		curs_set(0);
		cursor_shown = 0;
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

	// Every key byte comes as it is typed, with no flow control, no literal-next
	// and no CR to LF; only the interrupt key stays a signal, which reaches the
	// PC as a break even while it reads its keys from somewhere else. Quit and
	// suspend would end or stop it without giving the terminal back.
	struct termios modes;
	if (tcgetattr(STDOUT_FILENO, &modes) == 0) {
		modes.c_iflag &= ~(tcflag_t)(IXON | IXOFF | ICRNL | INLCR | IGNCR | ISTRIP);
		modes.c_lflag &= ~(tcflag_t)(ICANON | ECHO | IEXTEN);
		modes.c_lflag |= ISIG;
		modes.c_cc[VQUIT] = _POSIX_VDISABLE;
		modes.c_cc[VSUSP] = _POSIX_VDISABLE;
		modes.c_cc[VMIN] = 1;
		modes.c_cc[VTIME] = 0;
		tcsetattr(STDOUT_FILENO, TCSADRAIN, &modes);
		def_prog_mode();
	}
}

// Starts colour and, where the terminal lets us, sets its palette to the VGA colours.
void terminal::set_colours()
{
	if (!has_colors() || start_color() != OK) {
		depth = COLOURS_NONE;
		return;
	}
	depth = choose_colour_depth(COLORS, can_change_color(), tigetflag((char *)"RGB") > 0);
	if (depth == COLOURS_PALETTE) {
		for (uint8_t vga = 0; vga < 16; vga++) {
			uint32_t rgb = vga_colours[vga];
			init_extended_color(ansi_colour(vga), (int)((rgb >> 16) * 1000 / 255),
					    (int)((rgb >> 8 & 0xFF) * 1000 / 255), (int)((rgb & 0xFF) * 1000 / 255));
		}
	}
}

// The colour pair of a VGA foreground and background, made on first use; 0 when none is left.
int terminal::colour_pair(uint8_t foreground, uint8_t background)
{
	int &pair = pairs[foreground][background];
	if (pair == 0 && next_pair < COLOR_PAIRS) {
		bool bold;
		int fg = terminal_foreground(depth, foreground, bold);
		int bg = terminal_background(depth, background);
		if (init_extended_pair(next_pair, fg, bg) == OK)
			pair = next_pair++;
	}
	return pair;
}

// Puts one picture row into the ncurses screen, as wide as the terminal allows.
void terminal::draw_row(const terminal_picture &picture, int row, int width)
{
	for (int column = 0; column < width; column++) {
		const picture_cell &cell = picture.cells[row][column];
		wchar_t text[2] = {(wchar_t)cell.code_point, 0};
		attr_t attributes = A_NORMAL;
		int pair = 0;
		if (depth == COLOURS_NONE) {
			if (cell.background != 0)
				attributes = A_REVERSE;
		} else {
			bool bold;
			terminal_foreground(depth, cell.foreground, bold);
			if (bold)
				attributes = A_BOLD;
			pair = colour_pair(cell.foreground, cell.background);
		}
		cchar_t shown_cell;
		setcchar(&shown_cell, text, attributes, 0, &pair);
		mvwadd_wch(stdscr, row, column, &shown_cell);
	}
}

// Sends the picture to the terminal and keeps it as the one shown.
void terminal::draw(const terminal_picture &picture)
{
	// A terminal smaller than the picture shows its top left part.
	int height = LINES < VGA_ROWS ? LINES : VGA_ROWS;
	int width = COLS < VGA_COLUMNS ? COLS : VGA_COLUMNS;
	// A roll of whole rows goes out as a scroll of the terminal, and only
	// the rows that then differ are written.
	int rolled = shown_valid ? (int)picture_roll(shown, picture) : 0;
	if (rolled > 0 && rolled < height) {
		scrollok(stdscr, TRUE);
		wscrl(stdscr, rolled);
		scrollok(stdscr, FALSE);
	} else {
		rolled = 0;
	}
	for (int row = 0; row < height; row++) {
		int was = row + rolled;
		if (shown_valid && was < height && same_row(shown, (unsigned)was, picture, (unsigned)row))
			continue;
		draw_row(picture, row, width);
	}
	bool cursor = picture.cursor_row >= 0 && picture.cursor_row < height && picture.cursor_column < width;
	if (cursor)
		wmove(stdscr, picture.cursor_row, picture.cursor_column);
	if ((int)cursor != cursor_shown) {
		curs_set(cursor ? 1 : 0);
		cursor_shown = cursor;
	}
	// The whole frame goes out in one update.
	wrefresh(stdscr);
	shown = picture;
	shown_valid = true;
}

// After a change of the terminal's size, takes the new size and draws the picture afresh.
void terminal::follow_resize()
{
	if (!window_resized)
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
	if (shown_valid) {
		shown_valid = false;
		draw(shown);
	}
}

// Shows the frame when it differs from the one shown, then waits for its moment.
void terminal::retrace(const vga_adapter &vga, const run_status &status)
{
	uint64_t frame = status.frame;
	pump_input();
	if (screen) {
		follow_resize();
		if (graphics.active()) {
			graphics.show(vga, frame);
			// Until the frame is due, the terminal gets what it can take of the picture.
			graphics.write_until(pacer.next);
			pacer_wait(pacer);
			return;
		}
		terminal_picture picture;
		compose_picture(vga, picture);
		if (!shown_valid || !same_picture(picture, shown))
			draw(picture);
	}
	pacer_wait(pacer);
}

// Gives the terminal back as it was before open().
void terminal::close(int)
{
	if (!screen)
		return;
	graphics.stop();
	// ncurses puts back the terminal's modes, its cursor, colours and normal screen.
	endwin();
	delscreen(screen);
	screen = nullptr;
	sigaction(SIGWINCH, &previous_winch, nullptr);
}

// Queues one PC key value for the reader.
void terminal::push_key(uint8_t value)
{
	if (keys_count == sizeof keys)
		return;   // typed far ahead of the reader: the newest keys are lost, as in a full BIOS buffer
	keys[(keys_head + keys_count) % sizeof keys] = value;
	keys_count++;
}

// Turns the bytes read so far into keys; a lone Esc waits until it is clearly alone.
void terminal::decode_input()
{
	bool complete = pending_length == sizeof pending || now_ms() - pending_since >= TERMINAL_ESCAPE_MS;
	size_t start = 0;
	while (start < pending_length) {
		terminal_key key;
		size_t taken = terminal_key_decode(pending + start, pending_length - start, complete, key);
		if (taken == 0)
			break;
		start += taken;
		if (key.brk)
			break_request(BREAK_STATUS);
		for (unsigned i = 0; i < key.count; i++)
			push_key(key.values[i]);
	}
	memmove(pending, pending + start, pending_length - start);
	pending_length -= start;
}

// Reads what the terminal has sent, without waiting.
void terminal::pump_input()
{
	if (!reads_keys)
		return;
	while (!input_closed && pending_length < sizeof pending) {
		struct pollfd want = {STDIN_FILENO, POLLIN, 0};
		if (poll(&want, 1, 0) <= 0)
			break;
		ssize_t got = ::read(STDIN_FILENO, pending + pending_length, sizeof pending - pending_length);
		if (got < 0 && (errno == EINTR || errno == EAGAIN))
			break;
		if (got <= 0) {
			input_closed = true;   // the terminal has gone: no key can come any more
			break;
		}
		pending_length += (size_t)got;
		pending_since = now_ms();
	}
	decode_input();
}

// True when a key has come from the terminal.
bool terminal::ready(uint64_t)
{
	pump_input();
	return keys_count > 0;
}

// Waits for a key from the terminal; false when the terminal has gone.
bool terminal::read(uint64_t, uint8_t &value)
{
	for (;;) {
		pump_input();
		if (break_pending())
			return false;
		if (keys_count > 0) {
			value = keys[keys_head];
			keys_head = (keys_head + 1) % sizeof keys;
			keys_count--;
			return true;
		}
		if (input_closed || !reads_keys)
			return false;
		if (screen)
			follow_resize();
		// Wait for more bytes, or until a lone Esc has waited long enough to be one.
		int timeout = -1;
		if (pending_length > 0) {
			int64_t left = pending_since + TERMINAL_ESCAPE_MS - now_ms();
			timeout = left > 0 ? (int)left + 1 : 0;
		}
		struct pollfd want = {STDIN_FILENO, POLLIN, 0};
		if (poll(&want, 1, timeout) < 0 && errno != EINTR)
			input_closed = true;
	}
}

}

frontend *terminal_frontend(graphics_choice graphics, const vga_font *font)
{
	static terminal screen;
	screen.choose(graphics, font);
	// Only looks the terminal type up: nothing is sent to the terminal before open().
	if (!isatty(STDOUT_FILENO))
		return nullptr;
	int error = 0;
	if (setupterm(nullptr, STDOUT_FILENO, &error) != OK)
		return nullptr;
	const char *cursor_motion = tigetstr((char *)"cup");
	bool usable = cursor_motion && cursor_motion != (char *)-1;
	del_curterm(cur_term);
	return usable ? &screen : nullptr;
}
