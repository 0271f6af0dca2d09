// Any bytes can be a text document: the converter must serve every one in
// bounded output, whatever the code page, the wrap and the split of its reads,
// and give the same bytes however the source hands them over.
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include <string>

#include "code_page.h"
#include "text_document.h"

namespace {

struct fuzz_source {
	const uint8_t *data;
	size_t size, given, chunk;
};

ssize_t read_fuzz(void *context, uint8_t *buffer, size_t size)
{
	fuzz_source &source = *(fuzz_source *)context;
	size_t count = std::min(std::min(size, source.size - source.given), source.chunk);
	memcpy(buffer, source.data + source.given, count);
	source.given += count;
	return (ssize_t)count;
}

// The whole conversion, read in blocks of block bytes from a source giving chunk bytes a call.
std::string convert(const text_form &form, const uint8_t *data, size_t size, size_t chunk, size_t block)
{
	fuzz_source source = {data, size, 0, chunk};
	text_document document;
	if (!text_document_open(document, form, read_fuzz, &source))
		abort();
	std::string out;
	uint8_t buffer[4096];
	// No input byte makes more than a transliteration and a line end of output.
	size_t bound = size * 20 + 16;
	for (;;) {
		ssize_t count = text_document_read(document, buffer, block);
		if (count < 0 || (size_t)count > block)
			abort();
		if (count == 0)
			break;
		out.append((const char *)buffer, (size_t)count);
		if (out.size() > bound)
			abort();
	}
	text_document_close(document);
	return out;
}

}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
	if (size < 2)
		return 0;
	// The first byte picks the code page and the wrap, the second the split.
	text_form form;
	form.charset = "UTF-8";
	form.page = &code_pages[data[0] % code_page_count];
	form.wrap = data[0] & 0x80;
	size_t chunk = 1 + data[1] % 61, block = 1 + data[1] * 13 % 4096;
	std::string whole = convert(form, data + 2, size - 2, 1 << 20, 4096);
	if (convert(form, data + 2, size - 2, chunk, block) != whole)
		abort();
	// Wrapped, no row between line ends is wider than the screen.
	if (form.wrap) {
		size_t cells = 0;
		for (unsigned char byte : whole) {
			cells = byte == CR || byte == LF ? 0 : cells + (byte == TAB ? TAB_CELLS : 1);
			if (cells > ROW_CELLS)
				abort();
		}
	}
	return 0;
}
