#include <errno.h>
#include <fcntl.h>
#include <io.h>
#include <string.h>

#include "document_file.h"
#include "windows_host.h"

// Why a file could not be opened, as the POSIX build says it.
static const char *open_error(DWORD error)
{
	switch (error) {
	case ERROR_FILE_NOT_FOUND:
	case ERROR_PATH_NOT_FOUND:
	case ERROR_INVALID_NAME:
		return strerror(ENOENT);
	case ERROR_ACCESS_DENIED:
	case ERROR_SHARING_VIOLATION:
		return strerror(EACCES);
	case ERROR_TOO_MANY_OPEN_FILES:
		return strerror(EMFILE);
	default:
		return strerror(EIO);
	}
}

int document_file_open(const char *path, struct stat &info, const char *&error)
{
	std::wstring name = utf16_from_utf8(path);
	DWORD attributes = GetFileAttributesW(name.c_str());
	if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
		error = strerror(EISDIR);
		return -1;
	}
	// Shared for deletion as well, as on POSIX: the document may be replaced or
	// removed while it is read.
	HANDLE file = CreateFileW(name.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
				  nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
	if (file == INVALID_HANDLE_VALUE) {
		error = open_error(GetLastError());
		return -1;
	}
	if (GetFileType(file) != FILE_TYPE_DISK) {
		CloseHandle(file);
		error = "not a regular file";
		return -1;
	}
	// Binary: the reader reads the bytes as stored, CR LF and ^Z alike.
	int fd = _open_osfhandle((intptr_t)file, _O_RDONLY | _O_BINARY);
	if (fd < 0) {
		CloseHandle(file);
		error = strerror(EMFILE);
		return -1;
	}
	if (fstat(fd, &info) != 0) {
		error = strerror(errno);
		_close(fd);
		return -1;
	}
	error = nullptr;
	return fd;
}

const char *path_last_part(const char *path)
{
	const char *last = nullptr;
	for (const char *at = path; *at; at++) {
		if (*at == '/' || *at == '\\' || *at == ':')
			last = at;
	}
	return last && last[1] ? last + 1 : path;
}
