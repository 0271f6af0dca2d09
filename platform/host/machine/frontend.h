// A frontend shows the emulated adapter to a person: a window, a terminal, or
// nothing at all. It paces the frames in real time where it has a screen.
#ifndef QUORLA_HOST_FRONTEND_H
#define QUORLA_HOST_FRONTEND_H

#include <stdint.h>

#include "adapter.h"
#include "code_page.h"
#include "keys.h"

// How far the run has got, as the machine tells its frontend at each retrace and
// before each wait for a key: what a title, a status line or a progress bar shows.
struct run_status {
	uint64_t frame;              // F: the count of retraces begun
	const char *document_name;   // the document as the user named it, without its directory
	bool document_named;         // false for standard input, which document_name then describes
	bool size_known;             // the document is a file of document_size bytes (else a stream)
	uint64_t document_size;
	uint64_t bytes_read;     // bytes of the document the reader has read so far
	uint64_t bytes_shown;    // bytes of those it has written into rows of the screen
	uint8_t scroll_step;     // scan lines the roll rises a frame; 0 before the roll starts
	bool paused;             // the reader waits for a key
	const code_page *page;   // the code page the PC holds, whose characters its codes draw
};

class frontend {
public:
	virtual ~frontend() = default;
	// The first mode set: take over the screen. Nothing is shown before it. False,
	// with the reason said in quorla's own words, when the screen cannot be had.
	virtual bool open() { return true; }
	// A retrace has begun: show the frame just drawn, and return at its moment in real time.
	// What happens meanwhile (a key, a closed window, a lost terminal) is told through
	// the keyboard and break_request, never by ending the process.
	virtual void retrace(const vga_adapter &vga, const run_status &status)
	{
		(void)vga;
		(void)status;
	}
	// The reader is busy between frames (it reads the document): take in what has
	// happened meanwhile, such as a closed window, without showing anything.
	virtual void poll_events() {}
	// The reader is about to wait for a key that is not there yet: a pause, shown as such.
	virtual void paused(const run_status &status) { (void)status; }
	// Give the screen back as it was before open(); called once, only after open(),
	// with the run's exit status (a break's own status when a break ended it).
	virtual void close(int status) { (void)status; }
	// After the run, whether it opened or not: ends what the frontend writes (a
	// recording) and returns the program's status, the run's own unless ending
	// the output failed, when the reason has been said on standard error.
	virtual int finish(int status) { return status; }
	// The keyboard of this frontend, used when standard input is a terminal or /dev/null; null when it has none.
	virtual key_source *keyboard() { return nullptr; }
};

// Shows nothing and runs in virtual time.
frontend *none_frontend();

#endif
