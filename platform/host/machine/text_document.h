// A document read as text in some character set and served as the reader
// reads its files: code page 437 with CR LF line ends. The bytes are converted
// a block at a time as they are read, so a document of any length, or one
// still being written into a pipe, starts at once and takes no more memory.
#ifndef QUORLA_HOST_TEXT_DOCUMENT_H
#define QUORLA_HOST_TEXT_DOCUMENT_H

#include <iconv.h>
#include <stddef.h>
#include <stdint.h>
#include <sys/types.h>

// Where the text comes from: up to size bytes into buffer; the count, 0 at its end, negative on failure.
typedef ssize_t (*text_source)(void *context, uint8_t *buffer, size_t size);

#define TEXT_INPUT_SIZE 16384
#define TEXT_CONVERTED_SIZE 16384

struct text_document {
	iconv_t converter;
	text_source source;
	void *context;
	bool utf8;            // the text's character set is UTF-8, where a leading byte order mark goes
	bool start_checked;   // the byte order mark has been looked for
	bool input_ended;     // the source has given its last byte
	bool input_failed;
	bool flushed;    // the converter has given what it held back at the end
	bool after_cr;   // the last byte served was a CR
	size_t input_start, input_end;
	size_t converted_start, converted_end;
	uint8_t input[TEXT_INPUT_SIZE];
	uint8_t converted[TEXT_CONVERTED_SIZE];
};

// Starts reading text in charset (an iconv name; null or empty: the locale's, with
// the C locale's ASCII read as UTF-8) from source; false when iconv cannot convert it.
bool text_document_open(text_document &document, const char *charset, text_source source, void *context);

// Fills up to size bytes of buffer with the converted text: what has no code in code
// page 437 as its transliteration or '?', an invalid byte as '?', LF as CR LF, a CR
// and a CR LF as they are. Gives the count; 0 at the end; negative when the source
// failed before any byte of this call.
ssize_t text_document_read(text_document &document, uint8_t *buffer, size_t size);

// Releases the converter.
void text_document_close(text_document &document);

#endif
