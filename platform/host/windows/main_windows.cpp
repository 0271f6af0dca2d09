// quorla's entry on Windows: the command line in UTF-16, as the user typed it,
// turned into UTF-8 for the program, whose names are turned back wherever a
// file is opened; standard input and the files written by Win32's calls.
#include <fcntl.h>
#include <io.h>
#include <stdio.h>
#include <stdlib.h>

#include <list>
#include <string>
#include <vector>

#include "program_host.h"
#include "windows_host.h"

namespace {

UINT console_output_page;   // the console's own output code page, given back at the end

void give_console_page_back()
{
	SetConsoleOutputCP(console_output_page);
}

}

int wmain(int argc, wchar_t **argv)
{
	std::vector<std::string> arguments;
	for (int i = 0; i < argc; i++)
		arguments.push_back(utf8_from_utf16(argv[i]));
	std::vector<char *> pointers;
	for (std::string &argument : arguments)
		pointers.push_back(&argument[0]);
	pointers.push_back(nullptr);
	// What the program writes is written as it is, the help's line ends as
	// on Linux (a console starts a line at LF alone), and a console takes it
	// as UTF-8, so that a name in a message shows as typed; the console has its
	// own code page back at the end. The C library's text mode would put each
	// byte through the ANSI code page on its way to a console, and unbuffered
	// standard error writes a character's bytes one by one, each then no
	// character: a console's standard error is buffered, written whole when
	// the program ends (its messages end it) or flushes.
	bool console = false;
	static char error_buffer[4096];
	for (FILE *stream : {stdout, stderr}) {
		DWORD mode;
		_setmode(_fileno(stream), _O_BINARY);
		bool is_console = GetConsoleMode((HANDLE)_get_osfhandle(_fileno(stream)), &mode);
		if (is_console && stream == stderr)
			setvbuf(stderr, error_buffer, _IOFBF, sizeof error_buffer);
		console = console || is_console;
	}
	if (console && GetConsoleOutputCP() != CP_UTF8) {
		console_output_page = GetConsoleOutputCP();
		if (SetConsoleOutputCP(CP_UTF8))
			atexit(give_console_page_back);
	}
	return quorla_main(argc, pointers.data());
}

bool keys_redirected()
{
	// A console, and the NUL device, are both character devices: neither is a
	// redirection of the keys. A pipe or a file is.
	HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
	if (input == nullptr || input == INVALID_HANDLE_VALUE)
		return false;
	DWORD kind = GetFileType(input);
	return kind == FILE_TYPE_PIPE || kind == FILE_TYPE_DISK;
}

const char *environment_value(const char *name)
{
	const wchar_t *value = _wgetenv(utf16_from_utf8(name).c_str());
	if (!value)
		return nullptr;
	// Kept for the run, as getenv's strings are.
	static std::list<std::string> values;
	values.push_back(utf8_from_utf16(value));
	return values.back().c_str();
}

FILE *open_output_file(const char *path)
{
	return _wfopen(utf16_from_utf8(path).c_str(), L"wb");
}
