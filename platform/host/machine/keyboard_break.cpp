#include "keyboard_break.h"

#include <stdlib.h>

#include <atomic>

// Set from signal handlers and from the thread that Windows runs a console's
// control handler on; lock-free, so safe in a signal handler too.
static std::atomic<int> pending_status;
static_assert(std::atomic<int>::is_always_lock_free, "a break must be safe to ask for in a signal handler");

void break_request(int status)
{
	int none = 0;
	pending_status.compare_exchange_strong(none, status);
}

void break_from_outside(int status)
{
	pending_status = status;
}

bool break_pending()
{
	return pending_status != 0;
}

int break_take()
{
	return pending_status.exchange(0);
}

static void (*end_restores[4])();
static int end_restore_count;

void break_run_end_restores()
{
	while (end_restore_count > 0)
		end_restores[--end_restore_count]();
}

void break_at_end(void (*restore)())
{
	if (end_restore_count == 4)
		return;
	if (end_restore_count == 0)
		atexit(break_run_end_restores);
	end_restores[end_restore_count++] = restore;
}
