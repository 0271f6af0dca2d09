#include "exit_status.h"
#include "fault_restore.h"
#include "keyboard_break.h"

#include <signal.h>
#include <stdlib.h>

static volatile sig_atomic_t pending_status;
static volatile sig_atomic_t caught_signal;   // the first signal caught, 0 before one

static int signal_status(int signal_number)
{
	return signal_number == SIGINT ? EXIT_BREAK : 128 + signal_number;
}

static void on_signal(int signal_number)
{
	pending_status = signal_status(signal_number);
	if (caught_signal == 0)
		caught_signal = signal_number;
}

// Signals that end the process by default and come from outside it. The
// faults (SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGTRAP, SIGSYS, SIGABRT) are no
// breaks: after one, quorla cannot go on to its frontend's close, so they
// give the terminal back from what was set aside for it, and end at once.
static const int outside_signals[] = {
	SIGQUIT,   SIGUSR1, SIGUSR2, SIGALRM, SIGVTALRM, SIGPROF, SIGXCPU, SIGPOLL, SIGPWR,
#ifdef SIGSTKFLT
	SIGSTKFLT,
#endif
};

static void catch_signal(int signal_number, bool unless_ignored)
{
	struct sigaction action = {};
	if (unless_ignored && sigaction(signal_number, nullptr, &action) == 0 && action.sa_handler == SIG_IGN)
		return;
	action = {};
	action.sa_handler = on_signal;
	sigemptyset(&action.sa_mask);
	// No SA_RESTART: a blocking wait returns with EINTR and the break is taken.
	action.sa_flags = 0;
	sigaction(signal_number, &action, nullptr);
}

void break_install()
{
	catch_signal(SIGINT, false);
	catch_signal(SIGTERM, false);
	catch_signal(SIGHUP, false);
	for (int signal_number : outside_signals)
		catch_signal(signal_number, true);
	for (int signal_number = SIGRTMIN; signal_number <= SIGRTMAX; signal_number++)
		catch_signal(signal_number, true);
	signal(SIGPIPE, SIG_IGN);
	signal(SIGXFSZ, SIG_IGN);
	fault_restore_install();
}

void break_request(int status)
{
	if (pending_status == 0)
		pending_status = status;
}

bool break_pending()
{
	return pending_status != 0;
}

int break_take()
{
	int status = pending_status;
	pending_status = 0;
	return status;
}

static void (*end_restores[4])();
static int end_restore_count;

static void run_end_restores()
{
	while (end_restore_count > 0)
		end_restores[--end_restore_count]();
}

void break_at_end(void (*restore)())
{
	if (end_restore_count == 4)
		return;
	if (end_restore_count == 0)
		atexit(run_end_restores);
	end_restores[end_restore_count++] = restore;
}

void break_end_by_signal(int status)
{
	int signal_number = caught_signal;
	if (signal_number == 0 || status != signal_status(signal_number))
		return;
	run_end_restores();
	signal(signal_number, SIG_DFL);
	sigset_t set;
	sigemptyset(&set);
	sigaddset(&set, signal_number);
	sigprocmask(SIG_UNBLOCK, &set, nullptr);
	raise(signal_number);
}
