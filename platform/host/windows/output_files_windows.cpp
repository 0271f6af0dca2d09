// Which file a name stands for on Windows: its volume's serial number and
// its file index, which NTFS keeps for the file whatever name reaches it; a
// file not there yet, by its full path, in the case the user gave it.
#include "file_identity.h"
#include "windows_host.h"

namespace {

file_identity identify(HANDLE file)
{
	file_identity found;
	BY_HANDLE_FILE_INFORMATION info;
	if (file != INVALID_HANDLE_VALUE && GetFileType(file) == FILE_TYPE_DISK &&
	    GetFileInformationByHandle(file, &info) && !(info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
		found.regular = true;
		found.volume = info.dwVolumeSerialNumber;
		found.index = ((uint64_t)info.nFileIndexHigh << 32) | info.nFileIndexLow;
	}
	return found;
}

// The file at path, opened only to be looked at (through any link).
file_identity identify_path(const std::wstring &path)
{
	HANDLE file = CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
				  OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
	file_identity found = identify(file);
	if (file != INVALID_HANDLE_VALUE)
		CloseHandle(file);
	return found;
}

}

file_identity output_identity(const char *path)
{
	std::wstring name = utf16_from_utf8(path);
	file_identity file = identify_path(name);
	DWORD attributes = GetFileAttributesW(name.c_str());
	if (!file.regular && attributes == INVALID_FILE_ATTRIBUTES) {
		// Two outputs not there yet are one file when their names come to one place.
		wchar_t full[32768];
		DWORD length = GetFullPathNameW(name.c_str(), 32768, full, nullptr);
		if (length > 0 && length < 32768) {
			// Names differ only in case on Windows' file systems.
			CharLowerBuffW(full, length);
			file.to_be = utf8_from_utf16(full);
		}
	}
	return file;
}

file_identity document_identity(const char *name)
{
	if (name[0] == '-' && !name[1])
		return identify(GetStdHandle(STD_INPUT_HANDLE));
	return identify_path(utf16_from_utf8(name));
}
