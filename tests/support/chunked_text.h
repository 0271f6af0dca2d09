// A text for the text converter's tests: a source that hands over its bytes
// at most a chunk at a time (and fails, if asked to, once they are all
// given), the reading of what the converter serves, and the form of UTF-8
// text in a code page.
#ifndef QUORLA_TESTS_CHUNKED_TEXT_H
#define QUORLA_TESTS_CHUNKED_TEXT_H

#include <stdint.h>
#include <string.h>
#include <sys/types.h>

#include <algorithm>
#include <string>

#include "code_page.h"
#include "text_document.h"

struct chunked_source {
	std::string text;
	size_t chunk;
	size_t given;
	bool fail_at_end;
};

// The text_source of a chunked_source given as its context.
inline ssize_t read_chunk(void *context, uint8_t *buffer, size_t size)
{
	chunked_source &source = *(chunked_source *)context;
	size_t left = source.text.size() - source.given;
	if (left == 0 && source.fail_at_end)
		return -1;
	size_t count = std::min(std::min(left, size), source.chunk);
	memcpy(buffer, source.text.data() + source.given, count);
	source.given += count;
	return (ssize_t)count;
}

// Everything the document serves from here on, read 64 bytes at a time;
// "<fail>" after it where a read fails.
inline std::string read_to_end(text_document &document)
{
	std::string out;
	uint8_t buffer[64];
	ssize_t count;
	while ((count = text_document_read(document, buffer, sizeof buffer)) > 0)
		out.append((const char *)buffer, (size_t)count);
	return count < 0 ? out + "<fail>" : out;
}

// UTF-8 text in code page number, wrapped at the row unless told otherwise.
inline text_form form_of(unsigned number, bool wrap = true)
{
	text_form form;
	form.charset = "UTF-8";
	form.page = code_page_find(number);
	form.wrap = wrap;
	return form;
}

#endif
