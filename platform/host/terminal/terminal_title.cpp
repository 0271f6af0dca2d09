#include "terminal_title.h"

#define NCURSES_WIDECHAR 1
#include <curses.h>
// term.h names every capability as a macro (lines, columns, ...): no locals of those names here.
#include <term.h>

#include <errno.h>
#include <string.h>
#include <unistd.h>

// Push and pop the window and icon titles: xterm's title stack, which tmux and kitty keep too.
#define TITLE_PUSH "\033[22;0t"
#define TITLE_POP "\033[23;0t"

namespace {

// A capability's string, empty when the entry lacks it or it takes parameters, which a title has no use for.
std::string capability(const char *name)
{
	const char *value = tigetstr((char *)name);
	if (!value || value == (char *)-1 || strchr(value, '%'))
		return "";
	return value;
}

void write_all(int fd, const std::string &bytes)
{
	for (size_t at = 0; at < bytes.size();) {
		ssize_t put = write(fd, bytes.data() + at, bytes.size() - at);
		if (put < 0 && errno == EINTR)
			continue;
		if (put <= 0)
			return;   // a lost terminal loses its title too
		at += (size_t)put;
	}
}

}

void terminal_title::start(int out, const std::string &title)
{
	opening = capability("tsl");
	closing = capability("fsl");
	if (opening.empty() || closing.empty()) {
		// An xterm (and what says it takes xterm's extensions) has its title in OSC 2, and no status line.
		if (tigetflag((char *)"XT") <= 0)
			return;
		opening = "\033]2;";
		closing = "\a";
	}
	fd = out;
	shown = title;
	write_all(fd, TITLE_PUSH + opening + title + closing);
}

void terminal_title::set(const std::string &title)
{
	if (fd < 0 || title == shown)
		return;
	shown = title;
	write_all(fd, opening + title + closing);
}

void terminal_title::stop()
{
	if (fd < 0)
		return;
	write_all(fd, TITLE_POP);
	fd = -1;
}

std::string terminal_title::restore_bytes() const
{
	return fd < 0 ? "" : TITLE_POP;
}
