// The exit statuses quorla ends with, one table kept in step with the manual's
// EXIT STATUS section (tests/quorla/options_test.sh compares the two), and the
// one shape in which a fallible step of the host tells how it went.
#ifndef QUORLA_HOST_EXIT_STATUS_H
#define QUORLA_HOST_EXIT_STATUS_H

#include <string>
#include <utility>

enum exit_status : int {
	EXIT_DONE = 0,            // the document rolled by, Esc stopped it, or --help or --version
	EXIT_SETTINGS = 1,        // an option or setting is wrong, or an output cannot be written
	EXIT_SIGNAL_BASE = 128,   // plus the number of the signal that ended the run
	EXIT_BREAK = 130,         // a keyboard break: Ctrl-C, the window closed, SIGINT, keys run out
	EXIT_NOT_OPENED = 255,    // the document cannot be opened (or, for --export, read)
};

// How a fallible step went: status EXIT_DONE and no message when it went well;
// otherwise the status to end with and, unless it was said already, why.
struct step_result {
	int status = EXIT_DONE;
	std::string message;

	bool ok() const { return status == EXIT_DONE; }
	static step_result failed(int status, std::string message) { return {status, std::move(message)}; }
};

#endif
