// Runs the reader on a fresh emulated PC in virtual time, with a document in
// a scratch directory and keys that arrive at given frames.
#ifndef QUORLA_TESTS_PC_FIXTURE_H
#define QUORLA_TESTS_PC_FIXTURE_H

#include <stdint.h>

#include <string>
#include <vector>

#include "adapter.h"
#include "scratch_dir.h"
#include "timed_keys.h"

struct run_result {
	int status;
	std::vector<std::string> trace;               // the trace lines, without their line ends
	vga_adapter vga;                              // the adapter as the run left it
	std::vector<uint64_t> key_points;             // the frame of each key point, one a row cycle
	std::vector<std::vector<uint16_t>> screens;   // rows 0 to 25 at each key point
};

// Runs the reader once on document (no file at all when absent is true) with these keys.
run_result run_reader(const std::string &document, const std::vector<timed_key> &keys = {}, bool absent = false);

struct composed_line {
	std::vector<uint16_t> row;   // row 25 after the call
	bool ended;                  // what compose_line returned
};

// Opens document as the entry does and composes lines until compose_line says it has ended.
// The adapter is left as the last call left it, in pc.vga.
std::vector<composed_line> compose_all(const std::string &document);

// The trace lines that carry this event word ("crtc", "key", ...), without their frame numbers.
std::vector<std::string> events(const run_result &run, const std::string &word);

// Cells [first, first + count) of display memory.
std::vector<uint16_t> cells(const vga_adapter &vga, unsigned first, unsigned count);

// The cells a composed line of text gives: 0x5A00 plus each byte, then 0x0000 to column 80.
std::vector<uint16_t> text_row(const std::string &text);

#endif
