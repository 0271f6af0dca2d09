// The document library: the document as quorla finds it before the run (a
// file or a stream, read as text or as its bytes, in which code page), served
// to the emulated PC as quorla.doc; and its export, the bytes the reader would
// read written to a file, a device or a descriptor, through the one file
// replacement that recordings use too (replace_file.h).
#ifndef QUORLA_HOST_DOCUMENT_SETUP_H
#define QUORLA_HOST_DOCUMENT_SETUP_H

#include <stdint.h>

#include <vector>

#include "code_page.h"
#include "exit_status.h"
#include "machine.h"

enum document_reading {
	READ_AS_FOUND,   // a named file that is plainly UTF-8 text is text, anything else its bytes
	READ_TEXT,       // text in the locale's character set
	READ_BYTES,      // the bytes as stored
};

struct document_wish {
	const char *name = nullptr;   // FILE as given; "-" for standard input; null for quorla.doc here
	document_reading reading = READ_AS_FOUND;
	const code_page *page = nullptr;   // the code page asked for; null: by the text, else 437
	bool wrap = true;
};

struct document_setup {
	served_document served;
	std::vector<uint8_t> head;   // what was taken from a stream before the run, served first
	const code_page *page = nullptr;
	size_t missing_glyphs = 0;   // after an export: characters of the text that had no glyph and became '?'
};

// Finds the document: a stream (standard input, a FIFO, a /dev/fd/N) is opened
// here and its first block kept; a regular file's first block is looked at.
// Decides text or bytes and the code page. A break while it waits gives the
// break's status and no message.
step_result document_prepare(const document_wish &wish, document_setup &setup);

// Writes the document, as the reader would read it, to out: a file is replaced
// only once the whole document is written, a device, a pipe or one of quorla's
// own descriptors is written straight. A break ends it with the break's status,
// and out is left as it was. Done, the message is what the user should still
// be told, a line each: a hard link split, and the code page written (unless
// out is where standard error goes).
step_result document_export(document_setup &setup, const char *out);

#endif
