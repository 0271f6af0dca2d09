// Whole runs of the reader on the emulated PC, from a document and a stream
// of keys that arrive at given frames. Every run must end, write nothing past
// the last cell of display memory, and, when no key stops it, take one row
// cycle for each line of the document and 26 more.
//
// Input: a count k, then k pairs (frames since the previous key, key value),
// then the document.
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include <sanitizer/asan_interface.h>

#include <algorithm>
#include <string>
#include <vector>

#include "exit_status.h"
#include "frontend.h"
#include "keyboard_break.h"
#include "machine.h"
#include "reader.h"
#include "timed_keys.h"

#ifndef ADAPTER_GUARD
#error "the run checks need the adapter's guard cells (ADAPTER_GUARD)"
#endif

namespace {

// Shows nothing but guards the adapter while the run has it, and stops a run
// that goes on past every frame its document can take.
class bounded_frontend : public frontend {
public:
	explicit bounded_frontend(uint64_t last_frame) : last_frame(last_frame) {}

	// Power-on cleared the whole adapter, guard included; from the mode set on the run must not touch it.
	bool open() override
	{
		ASAN_POISON_MEMORY_REGION(pc.vga.guard, sizeof pc.vga.guard);
		return true;
	}
	void close(int) override { ASAN_UNPOISON_MEMORY_REGION(pc.vga.guard, sizeof pc.vga.guard); }

	void retrace(const vga_adapter &, const run_status &status) override
	{
		if (status.frame > last_frame) {
			fprintf(stderr, "the run went on past frame %llu\n", (unsigned long long)last_frame);
			abort();
		}
	}

private:
	uint64_t last_frame;
};

// Lines of a document as the composer counts them: each CR (with one LF
// after it) ends one, a last line without CR counts, and so does the empty document.
uint64_t document_lines(const uint8_t *bytes, size_t size)
{
	uint64_t lines = 1;
	for (size_t i = 0; i < size;) {
		if (bytes[i++] != 0x0D)
			continue;
		if (i < size && bytes[i] == 0x0A)
			i++;
		if (i < size)
			lines++;
	}
	return lines;
}

void fail(const char *what, unsigned long long got, unsigned long long expected)
{
	fprintf(stderr, "%s: %llu, expected %llu\n", what, got, expected);
	abort();
}

}

// The document's file, in a folder of this process's own that goes with it; the
// working directory stays the caller's, so that relative corpus paths work.
static std::string document_dir, document_path;

static void remove_document_dir()
{
	unlink(document_path.c_str());
	rmdir(document_dir.c_str());
}

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
	char name[] = "/tmp/quorla-run-fuzz-XXXXXX";
	if (!mkdtemp(name))
		abort();
	document_dir = name;
	document_path = document_dir + "/quorla.doc";
	atexit(remove_document_dir);
	return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
	std::vector<timed_key> keys;
	size_t pos = 0;
	if (size > 0) {
		size_t count = data[pos++];
		uint64_t frame = 0;
		for (; count > 0 && size - pos >= 2; count--, pos += 2) {
			frame += data[pos];
			keys.push_back({frame, data[pos + 1]});
		}
	}
	const uint8_t *document = data + pos;
	size_t document_size = size - pos;
	FILE *file = fopen(document_path.c_str(), "wb");
	if (!file || fwrite(document, 1, document_size, file) != document_size || fclose(file) != 0)
		abort();

	uint64_t lines = document_lines(document, document_size);
	// A row cycle is 16 frames at the slowest; the closing mode set adds none.
	static bounded_frontend *screen;
	delete screen;
	screen = new bounded_frontend(16 * (lines + 26));
	timed_keys source(keys);

	int status = machine_run(reader_main, screen, &source, served_document(document_path.c_str()));

	// Only the end of the keys in a wait breaks a run here.
	if (status != 0 && status != EXIT_BREAK)
		fail("exit status", status, 0);
	std::vector<uint8_t> taken = source.taken();
	bool esc_read = std::find(taken.begin(), taken.end(), KEY_ESC) != taken.end();
	uint64_t row_cycles = source.key_points.size();
	if (status == 0 && !esc_read && row_cycles != lines + 26)
		fail("row cycles", row_cycles, lines + 26);
	if (row_cycles > lines + 26)
		fail("row cycles", row_cycles, lines + 26);
	if (status == 0) {
		for (unsigned cell = 0; cell < SCREEN_CELLS; cell++) {
			if (pc.vga.cells[cell] != CELL_CLEAR)
				fail("a cell of the closing screen", pc.vga.cells[cell], CELL_CLEAR);
		}
	}
	return 0;
}
