// Streams as the document on Windows: standard input ("-"), a pipe. The
// document moves to a descriptor of its own and standard input becomes the
// console, where there is one, else NUL; a pipe's first block is taken for as
// long as its writer keeps it coming.
#include <errno.h>
#include <fcntl.h>
#include <io.h>

#include "document_stream.h"
#include "keyboard_break.h"
#include "windows_host.h"

// How long a stream that has begun may keep the rest of its first block waiting.
#define FIRST_BLOCK_WAIT_MS 200

int take_document_from_stdin()
{
	int document = _dup(0);
	if (document < 0)
		return -1;
	_setmode(document, _O_BINARY);
	HANDLE console = CreateFileW(L"CONIN$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
				     nullptr, OPEN_EXISTING, 0, nullptr);
	int keys = console != INVALID_HANDLE_VALUE ? _open_osfhandle((intptr_t)console, _O_RDONLY)
						   : _open("NUL", _O_RDONLY);
	if (keys >= 0) {
		_dup2(keys, 0);
		_close(keys);
		SetStdHandle(STD_INPUT_HANDLE, (HANDLE)_get_osfhandle(0));
	}
	return document;
}

int open_stream(const char *name)
{
	if (break_pending()) {
		errno = EINTR;
		return -1;
	}
	HANDLE file = CreateFileW(utf16_from_utf8(name).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
				  nullptr, OPEN_EXISTING, 0, nullptr);
	if (file == INVALID_HANDLE_VALUE) {
		errno = GetLastError() == ERROR_ACCESS_DENIED ? EACCES : ENOENT;
		return -1;
	}
	int fd = _open_osfhandle((intptr_t)file, _O_RDONLY | _O_BINARY);
	if (fd < 0)
		CloseHandle(file);
	return fd;
}

// True once a pipe has bytes to read or has ended, within timeout_ms.
static bool pipe_has_more(HANDLE pipe, DWORD timeout_ms)
{
	ULONGLONG until = GetTickCount64() + timeout_ms;
	for (;;) {
		DWORD waiting = 0;
		if (!PeekNamedPipe(pipe, nullptr, 0, nullptr, &waiting, nullptr) || waiting > 0)
			return true;
		if (GetTickCount64() >= until || break_pending())
			return false;
		Sleep(1);
	}
}

ssize_t read_first_block(int fd, uint8_t *buffer, size_t size, bool stream)
{
	HANDLE handle = (HANDLE)_get_osfhandle(fd);
	bool pipe = handle != INVALID_HANDLE_VALUE && GetFileType(handle) == FILE_TYPE_PIPE;
	size_t count = 0;
	while (count < size) {
		if (break_pending()) {
			errno = EINTR;
			return -1;
		}
		if (stream && pipe && count > 0 && !pipe_has_more(handle, FIRST_BLOCK_WAIT_MS))
			break;
		int got = _read(fd, buffer + count, (unsigned)(size - count));
		if (got == 0)
			break;
		if (got < 0) {
			// A pipe whose writer has gone has ended.
			if (errno == EPIPE)
				break;
			if (count > 0)
				break;   // the failure shows when the reader reads on
			return -1;
		}
		count += (size_t)got;
	}
	return (ssize_t)count;
}
