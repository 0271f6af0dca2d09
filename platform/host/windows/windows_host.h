// What differs on Windows: the bodies it gives the machine's clock (clock.h),
// keyboard break (keyboard_break.h), document file (document_file.h) and keys
// from standard input (keys.h), the document's streams and files replaced
// whole, the recording's descriptors and the program's own parts (its entry,
// font, standard handles, files and frontends); and what they share: names
// turned between UTF-8 and UTF-16, and an event that a break sets, so that a
// sleep of the clock or a wait for a key ends when a break is asked for from
// the console's thread, as a signal cuts a POSIX sleep short.
#ifndef QUORLA_HOST_WINDOWS_HOST_H
#define QUORLA_HOST_WINDOWS_HOST_H

#include <windows.h>

#include <string>

// The event set when a break comes from outside, reset by the wait it ends;
// made at its first use.
HANDLE break_wake_event();

// The UTF-16 of a UTF-8 string, as Win32's wide calls take names; an invalid
// sequence becomes U+FFFD.
std::wstring utf16_from_utf8(const char *text);

// The UTF-8 of a UTF-16 string, as the program handles names.
std::string utf8_from_utf16(const wchar_t *text);

#endif
