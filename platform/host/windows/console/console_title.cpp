#include "console_title.h"

#include "windows_host.h"

void console_title::start(const std::string &title)
{
	// A title too long for the room kept is cut, as the console's own list of windows would show it.
	own[0] = 0;
	GetConsoleTitleW(own, sizeof own / sizeof own[0]);
	started = true;
	shown.clear();
	set(title);
}

void console_title::set(const std::string &title)
{
	if (!started || title == shown)
		return;
	SetConsoleTitleW(utf16_from_utf8(title.c_str()).c_str());
	shown = title;
}

void console_title::stop()
{
	if (!started)
		return;
	started = false;
	SetConsoleTitleW(own);
}
