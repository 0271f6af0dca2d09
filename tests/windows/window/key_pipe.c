// Runs a program with its standard input a Windows pipe, into which it copies
// its own standard input as it comes, and ends with the program's exit
// status once it ends, whether or not its input has: keys redirected as a
// Windows user's pipe gives them, from a test that writes them when it wants
// to. Usage: key_pipe PROGRAM [ARGUMENT...]
#include <windows.h>

#include <stdio.h>
#include <wchar.h>

// The command line after its first word, the program's own name.
static wchar_t *after_first_word(wchar_t *line)
{
	if (*line == L'"') {
		line++;
		while (*line && *line != L'"')
			line++;
		if (*line)
			line++;
	} else {
		while (*line && *line != L' ' && *line != L'\t')
			line++;
	}
	while (*line == L' ' || *line == L'\t')
		line++;
	return line;
}

// Copies standard input into the pipe until either ends.
static DWORD WINAPI relay(void *pipe)
{
	char buffer[256];
	DWORD got, put;
	HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
	while (ReadFile(input, buffer, sizeof buffer, &got, NULL) && got > 0) {
		if (!WriteFile((HANDLE)pipe, buffer, got, &put, NULL))
			break;
	}
	CloseHandle((HANDLE)pipe);
	return 0;
}

int main(void)
{
	wchar_t *command = after_first_word(GetCommandLineW());
	if (!*command) {
		fputs("usage: key_pipe PROGRAM [ARGUMENT...]\n", stderr);
		return 2;
	}
	SECURITY_ATTRIBUTES inherited = {sizeof inherited, NULL, TRUE};
	HANDLE read_end, write_end;
	if (!CreatePipe(&read_end, &write_end, &inherited, 0))
		return 1;
	// Only the read end goes to the program: the pipe ends when this closes the other.
	SetHandleInformation(write_end, HANDLE_FLAG_INHERIT, 0);
	STARTUPINFOW start = {sizeof start};
	start.dwFlags = STARTF_USESTDHANDLES;
	start.hStdInput = read_end;
	start.hStdOutput = GetStdHandle(STD_OUTPUT_HANDLE);
	start.hStdError = GetStdHandle(STD_ERROR_HANDLE);
	PROCESS_INFORMATION process;
	if (!CreateProcessW(NULL, command, NULL, NULL, TRUE, 0, NULL, NULL, &start, &process)) {
		fprintf(stderr, "key_pipe: cannot start %ls (error %lu)\n", command, GetLastError());
		return 1;
	}
	CloseHandle(read_end);
	CloseHandle(CreateThread(NULL, 0, relay, write_end, 0, NULL));
	WaitForSingleObject(process.hProcess, INFINITE);
	DWORD status = 1;
	GetExitCodeProcess(process.hProcess, &status);
	return (int)status;
}
