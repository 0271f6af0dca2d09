// The document as quorla finds it before the run: a file or a stream, read as
// text or as its bytes, in which code page; and its export as the reader would
// get it.
#ifndef QUORLA_HOST_DOCUMENT_SETUP_H
#define QUORLA_HOST_DOCUMENT_SETUP_H

#include <string>
#include <vector>

#include "code_page.h"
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
	int status = 0;      // the exit status when the document cannot be set up; 0 when it can
	std::string error;   // why not, in a line
};

// Finds the document: a stream (standard input, a FIFO, a /dev/fd/N) is opened
// here and its first block kept; a regular file's first block is looked at.
// Decides text or bytes and the code page. A failure is in status and error.
void document_prepare(const document_wish &wish, document_setup &setup);

// Writes the document, as the reader would read it, to out by a temporary file
// renamed over it. Gives the exit status; error says why it failed.
int document_export(document_setup &setup, const char *out, std::string &error);

#endif
