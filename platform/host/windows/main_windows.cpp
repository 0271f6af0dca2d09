// quorla's entry on Windows: the command line in UTF-16, as the user typed it,
// turned into UTF-8 for the program, whose names are turned back wherever a
// file is opened; standard input and the files written by Win32's calls.
#include <fcntl.h>
#include <io.h>
#include <stdio.h>

#include <list>
#include <string>
#include <vector>

#include "program_host.h"
#include "windows_host.h"

int wmain(int argc, wchar_t **argv)
{
	std::vector<std::string> arguments;
	for (int i = 0; i < argc; i++)
		arguments.push_back(utf8_from_utf16(argv[i]));
	std::vector<char *> pointers;
	for (std::string &argument : arguments)
		pointers.push_back(&argument[0]);
	pointers.push_back(nullptr);
	// What the program writes to a file or a pipe is written as it is, the
	// help's line ends as on Linux; a console is left to its own.
	for (FILE *stream : {stdout, stderr}) {
		if (GetFileType((HANDLE)_get_osfhandle(_fileno(stream))) != FILE_TYPE_CHAR)
			_setmode(_fileno(stream), _O_BINARY);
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
