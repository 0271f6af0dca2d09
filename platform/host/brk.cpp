/*
 * Signal handlers and break_request only record a status; break_check, called from ordinary code,
 * later ends the run through break_now.
 */
#include "brk.h"

#include <signal.h>
#include <stdlib.h>

#include "machine.h"

static volatile sig_atomic_t pending_status;
static void (*break_end)(int status);

static void on_signal(int signal_number)
{
	// SIGTERM, 15, gives 143; a signal replaces any status already waiting.
	pending_status = signal_number == SIGINT ? BREAK_STATUS : 128 + signal_number;
}

void break_install()
{
	struct sigaction action = {};
	action.sa_handler = on_signal;
	sigemptyset(&action.sa_mask);
	// No SA_RESTART: a blocking wait returns with EINTR and takes the break.
	action.sa_flags = 0;
	sigaction(SIGINT, &action, nullptr);
	sigaction(SIGTERM, &action, nullptr);
	sigaction(SIGHUP, &action, nullptr);
}

void break_request(int status)
{
	// The first request wins, and a status of 0 requests nothing.
	if (pending_status == 0)
		pending_status = status;
}

bool break_pending()
{
	return pending_status != 0;
}

void break_check()
{
	if (pending_status != 0)
		break_now(pending_status);
}

void break_ending(void (*end)(int status))
{
	break_end = end;
}

void break_now(int status)
{
	// Cleared first: break_end may jump out, and a status left behind would break the next run.
	pending_status = 0;
	machine_end(status);
	if (break_end)
		break_end(status);
	exit(status);
}
