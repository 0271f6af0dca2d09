// Records a run of the reader on a fresh emulated PC in virtual time, and
// keeps the adapter as each frame showed it, to draw the pictures it should hold.
#ifndef QUORLA_TESTS_RECORD_RUN_H
#define QUORLA_TESTS_RECORD_RUN_H

#include <stdint.h>

#include <string>
#include <vector>

#include "adapter.h"
#include "font.h"
#include "record_format.h"
#include "record_size.h"

struct shown_frame {
	uint64_t frame;
	vga_adapter vga;
};

struct recorded_run {
	int status;
	bool written;   // the writer took every frame and finished the file
	std::string error;
	std::vector<shown_frame> frames;   // every retrace of the run, in order
};

// The system's console font, as the recordings draw with it.
const vga_font &record_font();

// Runs the reader on document with keys (one taken at each key point while any are left)
// and records it to path, an absolute name, in this format and at this size.
recorded_run record_run(const std::string &document, const std::string &keys, record_format format,
			const std::string &path, const record_size &size);

// The picture of a shown frame as red, green, blue bytes at this size, grown as a recording grows it.
std::vector<uint8_t> expected_rgb(const shown_frame &shown, const record_size &size);

// A file made for a writer to write, open to read and write as the recording makes
// it; closed when it goes.
class output_file {
public:
	explicit output_file(const std::string &path);
	~output_file();
	int fd;
};

// A scratch directory for output files, removed with everything in it after the test.
class record_dir {
public:
	record_dir();
	~record_dir();
	std::string path;
};

#endif
