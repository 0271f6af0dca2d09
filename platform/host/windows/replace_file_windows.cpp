// Files quorla makes, on Windows: written whole under a hidden temporary name
// beside the file, then moved onto the name at once (MoveFileExW replaces the
// file that was there), so that a break, a full disk or a failed write never
// leaves half a file under the name. A device (NUL, CON, a port) is written
// straight, never replaced.
#include <errno.h>
#include <fcntl.h>
#include <io.h>
#include <string.h>

#include "quote.h"
#include "replace_file.h"
#include "windows_host.h"

namespace {

// The folder part of a path, with its last separator; empty for a name alone.
std::wstring folder_of(const std::wstring &path)
{
	size_t end = path.find_last_of(L"\\/:");
	return end == std::wstring::npos ? std::wstring() : path.substr(0, end + 1);
}

// errno's value for a Win32 error, for the message a POSIX build would give.
int errno_of(DWORD error)
{
	switch (error) {
	case ERROR_FILE_NOT_FOUND:
	case ERROR_PATH_NOT_FOUND:
	case ERROR_INVALID_NAME:
		return ENOENT;
	case ERROR_ACCESS_DENIED:
	case ERROR_SHARING_VIOLATION:
	case ERROR_WRITE_PROTECT:
		return EACCES;
	case ERROR_DISK_FULL:
	case ERROR_HANDLE_DISK_FULL:
		return ENOSPC;
	default:
		return EIO;
	}
}

// A descriptor that writes the handle in binary; -1 when none is left (the handle is closed).
int descriptor_of(HANDLE file)
{
	int fd = _open_osfhandle((intptr_t)file, _O_WRONLY | _O_BINARY);
	if (fd < 0)
		CloseHandle(file);
	return fd;
}

}

replace_file::~replace_file()
{
	discard();
}

step_result replace_file::failed(int cause)
{
	discard();
	return step_result::failed(EXIT_SETTINGS, quote_name(out_name) + ": " + strerror(cause));
}

step_result replace_file::open(const char *out, replace_temporary)
{
	discard();
	out_name = out;
	told.clear();
	std::wstring name = utf16_from_utf8(out);
	DWORD attributes = GetFileAttributesW(name.c_str());
	if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY))
		return failed(EISDIR);
	// Replacing a file is refused where writing it would be.
	if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY))
		return failed(EACCES);
	HANDLE existing = CreateFileW(name.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
				      OPEN_EXISTING, 0, nullptr);
	if (existing != INVALID_HANDLE_VALUE && GetFileType(existing) != FILE_TYPE_DISK) {
		target.kind = OUTPUT_STRAIGHT;
		fd = descriptor_of(existing);
		return fd < 0 ? failed(EMFILE) : step_result();
	}
	if (existing != INVALID_HANDLE_VALUE)
		CloseHandle(existing);
	target.kind = OUTPUT_FILE;
	target.path = out;
	// A hidden name beside the file, on its volume, so that the move is a rename.
	std::wstring folder = folder_of(name);
	for (unsigned attempt = 0; attempt < 100; attempt++) {
		std::wstring temporary_name = folder + L".quorla-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
					      std::to_wstring(GetTickCount() + attempt) + L".tmp";
		HANDLE made = CreateFileW(temporary_name.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_DELETE,
					  nullptr, CREATE_NEW, FILE_ATTRIBUTE_HIDDEN, nullptr);
		if (made == INVALID_HANDLE_VALUE) {
			if (GetLastError() == ERROR_FILE_EXISTS || GetLastError() == ERROR_ALREADY_EXISTS)
				continue;
			return failed(errno_of(GetLastError()));
		}
		temporary = utf8_from_utf16(temporary_name.c_str());
		fd = descriptor_of(made);
		if (fd < 0)
			return failed(EMFILE);
		return {};
	}
	return failed(EEXIST);
}

std::string replace_file::name() const
{
	return temporary.empty() ? out_name : temporary;
}

step_result replace_file::commit()
{
	if (fd < 0)
		return failed(EBADF);
	int cause = 0;
	if (target.kind == OUTPUT_FILE && _commit(fd) != 0)
		cause = errno;
	// Closed whatever came before: a descriptor is never left open.
	if (_close(fd) != 0 && cause == 0)
		cause = errno;
	fd = -1;
	if (cause == 0 && !temporary.empty()) {
		std::wstring from = utf16_from_utf8(temporary.c_str()), to = utf16_from_utf8(out_name.c_str());
		SetFileAttributesW(from.c_str(), FILE_ATTRIBUTE_NORMAL);
		if (!MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
			cause = errno_of(GetLastError());
	}
	if (cause != 0)
		return failed(cause);
	temporary.clear();
	return {};
}

void replace_file::discard()
{
	if (fd >= 0)
		_close(fd);
	fd = -1;
	if (!temporary.empty())
		DeleteFileW(utf16_from_utf8(temporary.c_str()).c_str());
	temporary.clear();
}
