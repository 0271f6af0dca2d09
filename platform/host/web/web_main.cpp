// The page's runs of the reader: what its script calls. A run on the canvas
// rolls in real time with the page's keys; a headless run goes in virtual
// time, as --display=none does, with keys given as bytes, and keeps its trace.
#include <emscripten.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>

#include "exit_status.h"
#include "document_setup.h"
#include "keyboard_break.h"
#include "machine.h"
#include "run_document.h"
#include "trace.h"
#include "web_frontend.h"
#include "web_keys.h"
#include "web_lines.h"
#include "web_page.h"

// The document the page serves when it names none.
#define SAMPLE_PATH "/sample/quorla.doc"
// Where the page's own document is served, under its own name.
#define PAGE_FOLDER "/page/"
#define NAME_MAX_BYTES 200

static char *trace_text;
static size_t trace_length;
static FILE *trace_stream;
// What the last run could not show, in words; empty when it showed everything.
static std::string notice;

extern "C" {

// Runs the reader once and gives its exit status. The document is the page's own,
// called name, when name is given, else the sample; reading says how it is read:
// 0 as found, as quorla reads a named file, 1 as text, 2 as its bytes; text in
// code page number code_page, or 0 for the one that shows the most of it. With
// headless, keys (key_count bytes) are the keys and the trace is kept.
EMSCRIPTEN_KEEPALIVE int web_run(const char *name, int reading, int code_page, int headless, const uint8_t *keys,
				 int key_count)
{
	static char path[sizeof PAGE_FOLDER + NAME_MAX_BYTES];
	document_wish wish;
	wish.name = SAMPLE_PATH;
	wish.reading = reading == 1 ? READ_TEXT : reading == 2 ? READ_BYTES : READ_AS_FOUND;
	wish.page = code_page_find((unsigned)code_page);
	if (name) {
		// A name that is no file name in a folder still names the document the user gave.
		snprintf(path, sizeof path, PAGE_FOLDER "%s",
			 *name && !strchr(name, '/') && strcmp(name, ".") != 0 && strcmp(name, "..") != 0 ? name
													  : "document");
		wish.name = path;
		// A document the page cannot have is not served, and the reader finds none.
		page_mount_document(path);
	}
	if (trace_stream)
		fclose(trace_stream);
	free(trace_text);
	trace_text = nullptr;
	trace_length = 0;
	trace_stream = headless ? open_memstream(&trace_text, &trace_length) : nullptr;
	trace_to(trace_stream);
	break_take();
	// A headless run says nothing to a screen reader.
	page_lines_reset(!headless);
	// Text or bytes, and the code page, as quorla decides them for a file named to it.
	int status = run_document(wish, nullptr, [&](const document_setup &document) {
		reader_seat seat;
		seat.screen = headless ? none_frontend() : web_frontend();
		seat.keys = headless ? byte_keys(keys, (size_t)key_count) : page_keys();
		// The rows the text is served in become the page's lines.
		text_form rows;
		page_lines_begin(document.served.text ? &rows : nullptr);
		seat.rows = rows.observe;
		seat.rows_context = rows.observe_context;
		return seat;
	});
	notice = missing_glyphs_notice(pc.missing_glyphs, name ? name : "quorla.doc", pc.document.form.page->number)
			 .message;
	return status;
}

// What the last run could not show, as quorla says it on standard error; empty when it showed everything.
EMSCRIPTEN_KEEPALIVE const char *web_notice()
{
	return notice.c_str();
}

// The trace of the last headless run, and its length in bytes.
EMSCRIPTEN_KEEPALIVE const char *web_trace()
{
	return trace_text ? trace_text : "";
}
EMSCRIPTEN_KEEPALIVE int web_trace_length()
{
	return (int)trace_length;
}

// Asks for a keyboard break: the run ends at its next check with status 130.
EMSCRIPTEN_KEEPALIVE void web_break()
{
	break_request(EXIT_BREAK);
}

// Says what a key press means on the PC (see web_key_press): into out, the count
// of key values, then the values; the count is 0x80 plus one for a break, 0x90 for
// the full screen.
EMSCRIPTEN_KEEPALIVE void web_key_meaning(const char *key, const char *code, int shift, int ctrl, int alt, uint8_t *out)
{
	struct web_key press = web_key_press(key, code, shift, ctrl, alt);
	out[0] = press.brk ? 0x81 : press.full_screen ? 0x90 : press.count;
	out[1] = press.values[0];
	out[2] = press.values[1];
}
}

extern "C" {

// The emulated adapter as it stands, for the page's tests: display memory, then the CRTC registers.
EMSCRIPTEN_KEEPALIVE const void *web_adapter()
{
	return &pc.vga;
}
EMSCRIPTEN_KEEPALIVE double web_frame()
{
	return (double)pc.frame;
}
}
