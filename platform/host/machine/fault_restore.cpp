#include "fault_restore.h"

#include <errno.h>
#include <poll.h>
#include <signal.h>
#include <stdint.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

namespace {

struct held_terminal {
	volatile sig_atomic_t held;   // 0 while the rest is being set: a fault then passes it over
	int fd;
	bool has_modes;
	struct termios modes;
	char bytes[FAULT_RESTORE_BYTES];
	size_t length;
	int answers_fd;   // -1: the terminal has no answers on their way
};

held_terminal terminals[4];

const int fault_signals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGTRAP, SIGSYS, SIGABRT};

// A stack of its own, so that a fault of an overflowing stack is caught too.
alignas(16) uint8_t fault_stack[64 * 1024];

// Writes what it can within a second a try: a terminal that reads nothing
// must not keep the process from ending. Only async-signal-safe calls.
void write_all(int fd, const char *bytes, size_t length)
{
	while (length > 0) {
		ssize_t written = write(fd, bytes, length);
		if (written > 0) {
			bytes += written;
			length -= (size_t)written;
			continue;
		}
		if (written < 0 && errno == EINTR)
			continue;
		if (written < 0 && errno == EAGAIN) {
			struct pollfd ready = {fd, POLLOUT, 0};
			if (poll(&ready, 1, 1000) > 0)
				continue;
		}
		return;
	}
}

// A status report's answer, ESC [ digits n, which comes after every answer to
// what was asked before it: the terminal answers in order.
#define STATUS_QUERY "\033[5n"

int64_t now_ms()
{
	struct timespec now;
	clock_gettime(CLOCK_MONOTONIC, &now);
	return (int64_t)now.tv_sec * 1000 + now.tv_nsec / 1000000;
}

// Reads what the terminal sends on fd until the answer to STATUS_QUERY, for at most a second.
void read_answers(int fd)
{
	int64_t deadline = now_ms() + 1000;
	int state = 0;   // 1: after ESC, 2: in ESC [ digits
	for (;;) {
		int64_t left = deadline - now_ms();
		if (left <= 0)
			return;
		struct pollfd ready = {fd, POLLIN, 0};
		int got = poll(&ready, 1, (int)left);
		if (got < 0 && errno == EINTR)
			continue;
		char buffer[256];
		ssize_t count = got > 0 ? read(fd, buffer, sizeof buffer) : -1;
		if (count < 0 && errno == EINTR)
			continue;
		if (count <= 0)
			return;
		for (ssize_t i = 0; i < count; i++) {
			char c = buffer[i];
			if (c == '\033')
				state = 1;
			else if (state == 1)
				state = c == '[' ? 2 : 0;
			else if (state == 2 && c == 'n')
				return;
			else if (state == 2 && !(c >= '0' && c <= '9') && c != ';')
				state = 0;
		}
	}
}

void on_fault(int signal_number)
{
	int saved_errno = errno;
	for (int i = 3; i >= 0; i--) {
		held_terminal &terminal = terminals[i];
		if (!terminal.held)
			continue;
		write_all(terminal.fd, terminal.bytes, terminal.length);
		if (terminal.answers_fd >= 0) {
			write_all(terminal.fd, STATUS_QUERY, sizeof STATUS_QUERY - 1);
			read_answers(terminal.answers_fd);
		}
		if (terminal.has_modes)
			tcsetattr(terminal.fd, TCSANOW, &terminal.modes);
	}
	// SA_RESETHAND has put the default action back: the signal raised again is
	// taken as this handler returns (a fault of quorla's own comes again there too).
	raise(signal_number);
	errno = saved_errno;
}

held_terminal *slot_of(int fd)
{
	for (held_terminal &terminal : terminals) {
		if (terminal.held && terminal.fd == fd)
			return &terminal;
	}
	return nullptr;
}

}   // namespace

void fault_restore_install()
{
	stack_t stack = {};
	stack.ss_sp = fault_stack;
	stack.ss_size = sizeof fault_stack;
	bool own_stack = sigaltstack(&stack, nullptr) == 0;
	for (int signal_number : fault_signals) {
		struct sigaction action = {};
		if (sigaction(signal_number, nullptr, &action) == 0 && action.sa_handler == SIG_IGN)
			continue;
		action = {};
		action.sa_handler = on_fault;
		sigemptyset(&action.sa_mask);
		// Writing to the terminal and setting its modes must not stop a process
		// that is not in the foreground: both are done all the same.
		sigaddset(&action.sa_mask, SIGTTOU);
		action.sa_flags = SA_RESETHAND | (own_stack ? SA_ONSTACK : 0);
		sigaction(signal_number, &action, nullptr);
	}
}

void fault_restore_set(int fd, const char *bytes, size_t length, const struct termios *modes)
{
	held_terminal *terminal = slot_of(fd);
	for (int i = 0; !terminal && i < 4; i++) {
		if (!terminals[i].held)
			terminal = &terminals[i];
	}
	if (!terminal)
		return;
	terminal->held = 0;
	terminal->fd = fd;
	terminal->length = length < FAULT_RESTORE_BYTES ? length : FAULT_RESTORE_BYTES;
	if (terminal->length > 0)
		memcpy(terminal->bytes, bytes, terminal->length);
	terminal->has_modes = modes != nullptr;
	if (modes)
		terminal->modes = *modes;
	terminal->answers_fd = -1;
	terminal->held = 1;
}

void fault_restore_answers(int fd, int answers_fd)
{
	held_terminal *terminal = slot_of(fd);
	if (!terminal)
		return;
	terminal->held = 0;
	terminal->answers_fd = answers_fd;
	terminal->held = 1;
}

void fault_restore_forget(int fd)
{
	if (held_terminal *terminal = slot_of(fd))
		terminal->held = 0;
}
