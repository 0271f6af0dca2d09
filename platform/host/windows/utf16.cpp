/*
 * Turns zero-terminated text from UTF-8 to UTF-16 and back, measuring first, then filling a string
 * of that size.
 */
#include "windows_host.h"

std::wstring utf16_from_utf8(const char *text)
{
	int length = MultiByteToWideChar(CP_UTF8, 0, text, -1, nullptr, 0);
	if (length <= 0)
		return std::wstring();
	std::wstring wide((size_t)length, L'\0');
	MultiByteToWideChar(CP_UTF8, 0, text, -1, &wide[0], length);
	// Given -1, the call counts the final zero too: "ab" measures 3, cut here to 2.
	wide.resize((size_t)length - 1);
	return wide;
}

std::string utf8_from_utf16(const wchar_t *text)
{
	int length = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
	// Zero means the conversion failed; even empty text measures 1.
	if (length <= 0)
		return std::string();
	std::string narrow((size_t)length, '\0');
	WideCharToMultiByte(CP_UTF8, 0, text, -1, &narrow[0], length, nullptr, nullptr);
	narrow.resize((size_t)length - 1);
	return narrow;
}
