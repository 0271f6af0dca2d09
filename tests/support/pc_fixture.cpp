#include "pc_fixture.h"

#include <stdio.h>

#include <filesystem>
#include <fstream>

#include "display.h"
#include "dos.h"
#include "frontend.h"
#include "machine.h"
#include "reader.h"
#include "trace.h"

namespace {

// Timed keys that also keep the screen as it stands at each key point.
class scripted_keys : public timed_keys {
public:
	explicit scripted_keys(const std::vector<timed_key> &keys) : timed_keys(keys) {}

	bool ready(uint64_t frame) override
	{
		screens.push_back(cells(pc.vga, 0, SCREEN_CELLS));
		return timed_keys::ready(frame);
	}

	std::vector<std::vector<uint16_t>> screens;
};

// Shows nothing, like the none frontend, and notes the frame of every retrace it is shown.
class recording_frontend : public frontend {
public:
	void retrace(const vga_adapter &, const run_status &status) override { frames.push_back(status.frame); }
	std::vector<uint64_t> frames;
};

}

run_result run_reader(const std::string &document, const std::vector<timed_key> &keys, bool absent)
{
	scratch_dir dir;
	if (!absent)
		dir.write("quorla.doc", document);

	// A file of the scratch directory rather than memory, which not every C library can stream to.
	std::string trace_path = dir.path + "/trace";
	FILE *trace = fopen(trace_path.c_str(), "wb");
	trace_to(trace);

	scripted_keys source(keys);
	recording_frontend screen;
	run_result result{};
	result.status = machine_run(reader_main, &screen, &source);
	trace_to(nullptr);
	fclose(trace);

	std::ifstream lines(trace_path, std::ios::binary);
	for (std::string line; std::getline(lines, line);)
		result.trace.push_back(line);
	result.vga = pc.vga;
	result.key_points = source.key_points;
	result.screens = source.screens;
	return result;
}

std::vector<composed_line> compose_all(const std::string &document)
{
	scratch_dir dir;
	dir.write("quorla.doc", document);
	scripted_keys no_keys({});
	machine_start(none_frontend(), &no_keys);
	set_text_mode();
	start_run();

	std::vector<composed_line> lines;
	bool ended = false;
	// A bound well past any test document keeps a composer that never ends from hanging the test.
	while (!ended && lines.size() < 100000) {
		ended = compose_line();
		lines.push_back({cells(pc.vga, INCOMING_ROW_CELL, ROW_CELLS), ended});
	}
	close_document(document_handle);
	return lines;
}

std::vector<std::string> events(const run_result &run, const std::string &word)
{
	std::vector<std::string> found;
	for (const std::string &line : run.trace) {
		size_t space = line.find(' ');
		std::string event = line.substr(space + 1);
		if (event.compare(0, word.size() + 1, word + " ") == 0 || event == word)
			found.push_back(event);
	}
	return found;
}

std::vector<uint16_t> cells(const vga_adapter &vga, unsigned first, unsigned count)
{
	return std::vector<uint16_t>(vga.cells + first, vga.cells + first + count);
}

std::vector<uint16_t> text_row(const std::string &text)
{
	std::vector<uint16_t> row(80, 0x0000);
	for (size_t i = 0; i < text.size() && i < 80; i++)
		row[i] = (uint16_t)(0x5A00 + (unsigned char)text[i]);
	return row;
}
