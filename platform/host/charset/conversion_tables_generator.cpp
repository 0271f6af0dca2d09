// Writes the conversion's tables (conversion_tables.h) as C++ source, asking
// glibc's iconv and wcwidth of the machine that builds quorla: it runs there
// at build time, built by that machine's own compiler when quorla is built for
// another target, so that the web page and the Windows program, which have no
// iconv, get glibc's answers too.
// Usage: conversion_tables_generator OUTPUT.cpp
#include <errno.h>
#include <iconv.h>
#include <locale.h>
#include <stdio.h>
#include <string.h>
#include <wchar.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "code_page.h"

namespace {

// The characters asked of the transliteration: the first two planes, where
// every character it knows an answer for is (the third's are ideographs that no
// code page has); the surrogates are no characters.
const uint32_t asked_end = 0x20000;

bool is_surrogate(uint32_t character)
{
	return character >= 0xD800 && character <= 0xDFFF;
}

// glibc's transliteration of one character into the converter's code page, into
// bytes; false when it has none. The converter is back in its first state after.
bool transliterate(iconv_t converter, uint32_t character, std::string &bytes)
{
	wchar_t in_characters[1] = {(wchar_t)character};
	char out_bytes[64];
	char *in = (char *)in_characters, *out = out_bytes;
	size_t in_left = sizeof in_characters, out_left = sizeof out_bytes;
	size_t done = iconv(converter, &in, &in_left, &out, &out_left);
	iconv(converter, nullptr, nullptr, &out, &out_left);
	iconv(converter, nullptr, nullptr, nullptr, nullptr);
	if (done == (size_t)-1 || in_left != 0)
		return false;
	bytes.assign(out_bytes, (size_t)(out - out_bytes));
	return true;
}

// A string of bytes as a C string literal's contents.
std::string literal(const std::string &bytes)
{
	std::string text;
	for (unsigned char byte : bytes) {
		char escaped[8];
		snprintf(escaped, sizeof escaped, "\\x%02X", byte);
		text += escaped;
	}
	return text;
}

}

int main(int argc, char **argv)
{
	if (argc != 2) {
		fprintf(stderr, "usage: %s OUTPUT.cpp\n", argv[0]);
		return 1;
	}
	// The transliteration and the widths of one locale every glibc has, whoever builds.
	if (!setlocale(LC_ALL, "C.UTF-8")) {
		fprintf(stderr, "%s: the locale C.UTF-8 is not there\n", argv[0]);
		return 1;
	}
	if (code_page_count > 20) {
		fprintf(stderr, "%s: more code pages than the bits of a stand-in\n", argv[0]);
		return 1;
	}
	// Each character's stand-ins: its bytes, and the pages they are for.
	std::map<std::pair<uint32_t, std::string>, uint32_t> stand_ins;
	for (size_t p = 0; p < code_page_count; p++) {
		const code_page &page = code_pages[p];
		iconv_t converter = iconv_open((std::string(page.iconv_name) + "//TRANSLIT").c_str(), "WCHAR_T");
		if (converter == (iconv_t)-1) {
			fprintf(stderr, "%s: iconv cannot convert into %s: %s\n", argv[0], page.iconv_name,
				strerror(errno));
			return 1;
		}
		for (uint32_t character = 0x80; character < asked_end; character++) {
			std::string bytes;
			// A lone '?' is the locale's mark for a character it has no answer for.
			if (is_surrogate(character) || code_page_code(page, character) >= 0 ||
			    !transliterate(converter, character, bytes) || bytes == "?")
				continue;
			stand_ins[{character, bytes}] |= 1u << p;
		}
		iconv_close(converter);
	}
	std::string texts;
	std::map<std::string, size_t> text_at;
	FILE *out = fopen(argv[1], "w");
	if (!out) {
		fprintf(stderr, "%s: cannot write %s: %s\n", argv[0], argv[1], strerror(errno));
		return 1;
	}
	fprintf(out,
		"// Written by conversion_tables_generator from glibc's iconv and wcwidth; not to be edited.\n"
		"#include \"conversion_tables.h\"\n\n"
		"const conversion_stand_in conversion_stand_ins[] = {\n");
	for (const auto &entry : stand_ins) {
		const std::string &bytes = entry.first.second;
		auto found = text_at.find(bytes);
		if (found == text_at.end()) {
			found = text_at.emplace(bytes, texts.size()).first;
			texts += bytes;
		}
		// The bits of a stand-in: 19 for where its bytes are, 4 for their count.
		if (found->second >= 1u << 19 || bytes.size() >= 1u << 4) {
			fprintf(stderr, "%s: the stand-ins' bytes outgrow their table\n", argv[0]);
			return 1;
		}
		fprintf(out, "\t{0x%04X, %zu, 0x%05X, %zu},\n", entry.first.first, bytes.size(), entry.second,
			found->second);
	}
	fprintf(out,
		"};\nconst size_t conversion_stand_in_count = sizeof conversion_stand_ins / "
		"sizeof conversion_stand_ins[0];\n\n");
	fprintf(out, "const uint8_t conversion_texts[] =\n");
	for (size_t at = 0; at < texts.size(); at += 32)
		fprintf(out, "\t\"%s\"\n", literal(texts.substr(at, 32)).c_str());
	fprintf(out, "\t\"\";\n\nconst uint16_t conversion_pages[] = {");
	for (size_t p = 0; p < code_page_count; p++)
		fprintf(out, "%s%u", p ? ", " : "", code_pages[p].number);
	fprintf(out, "};\nconst size_t conversion_page_count = %zu;\n\n", code_page_count);
	fprintf(out, "const character_range wide_characters[] = {\n");
	size_t ranges = 0;
	for (uint32_t character = 0; character <= 0x10FFFF; character++) {
		if (is_surrogate(character) || wcwidth((wchar_t)character) != 2)
			continue;
		uint32_t last = character;
		while (last < 0x10FFFF && !is_surrogate(last + 1) && wcwidth((wchar_t)(last + 1)) == 2)
			last++;
		fprintf(out, "\t{0x%04X, 0x%04X},\n", character, last);
		ranges++;
		character = last;
	}
	fprintf(out, "};\nconst size_t wide_character_range_count = %zu;\n", ranges);
	if (ranges == 0) {
		fprintf(stderr, "%s: wcwidth knows no character two cells wide\n", argv[0]);
		return 1;
	}
	if (fclose(out) != 0) {
		fprintf(stderr, "%s: cannot write %s: %s\n", argv[0], argv[1], strerror(errno));
		return 1;
	}
	return 0;
}
