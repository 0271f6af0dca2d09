#include "keyboard_break.h"

#include <signal.h>

static volatile sig_atomic_t pending_status;

static void on_signal(int signal_number)
{
	pending_status = signal_number == SIGINT ? BREAK_STATUS : 128 + signal_number;
}

void break_install()
{
	struct sigaction action = {};
	action.sa_handler = on_signal;
	sigemptyset(&action.sa_mask);
	// No SA_RESTART: a blocking wait returns with EINTR and the break is taken.
	action.sa_flags = 0;
	sigaction(SIGINT, &action, nullptr);
	sigaction(SIGTERM, &action, nullptr);
	sigaction(SIGHUP, &action, nullptr);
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
