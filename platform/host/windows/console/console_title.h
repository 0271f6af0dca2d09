// The console's title while quorla holds the console: the window's title
// (title.h: the document, how far it has come, and the code page the PC
// holds), and the console's own title given back after, at every ending.
#ifndef QUORLA_HOST_CONSOLE_TITLE_H
#define QUORLA_HOST_CONSOLE_TITLE_H

#include <windows.h>

#include <string>

class console_title {
public:
	// Keeps the console's own title and sets this one.
	void start(const std::string &title);

	// Sets the title, when it differs from the one set.
	void set(const std::string &title);

	// Gives the console its own title back; once, however often called, and
	// with nothing allocated, as it may run from a fault.
	void stop();

private:
	bool started = false;
	wchar_t own[1024] = {};   // the console's title before start()
	std::string shown;
};

#endif
