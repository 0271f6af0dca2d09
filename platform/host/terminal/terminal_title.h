// The terminal's title while quorla holds the terminal: the window's title
// (title.h), the document and the code page the PC holds, put where the
// terminal keeps its title, and the terminal's own title given back after.
// The terminal's title is pushed onto its title stack before the first is
// set and popped at every ending, so that it comes back whatever it was.
#ifndef QUORLA_HOST_TERMINAL_TITLE_H
#define QUORLA_HOST_TERMINAL_TITLE_H

#include <string>

class terminal_title {
public:
	// On ncurses' current terminal, written to fd: finds how it takes a title
	// (its terminfo entry's status line, or an xterm's), pushes its own and
	// sets this one. Nothing is written to a terminal that takes no title.
	void start(int fd, const std::string &title);

	// Sets the title, when it differs from the one set.
	void set(const std::string &title);

	// Gives the terminal its own title back.
	void stop();

	// What stop writes, for where nothing may be built: after a fault.
	std::string restore_bytes() const;

private:
	int fd = -1;                    // -1: no title set
	std::string opening, closing;   // what goes round a title
	std::string shown;
};

#endif
