/*
 * Runs the reader on the emulated machine and, at every retrace, keeps a copy of the adapter and
 * passes the same state to the recorder. Tests later redraw the kept states through expected_rgb
 * and compare them with the decoded file. Both sides draw with the one font from record_font.
 */
#include "record_run.h"

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <memory>

#include "frontend.h"
#include "keys.h"
#include "machine.h"
#include "font_files.h"
#include "picture.h"
#include "reader.h"
#include "record_writer.h"
#include "recorder.h"
#include "scratch_dir.h"
#include "typed_keys.h"
#include "video_module.h"

namespace {

class recording_screen : public frontend {
public:
	explicit recording_screen(recorder &to) : to(to) {}
	void retrace(const vga_adapter &vga, const run_status &status) override
	{
		uint64_t frame = status.frame;
		frames.push_back({frame, vga});
		// After the first failure the recorder gets no more frames, but the run goes on and its
		// frames are still kept.
		if (ok && !to.retrace(vga, frame))
			ok = false;
	}
	recorder &to;
	bool ok = true;
	std::vector<shown_frame> frames;
};

}

const vga_font &record_font()
{
	static vga_font font;
	static bool loaded = font_load_system(font);
	if (!loaded)
		abort();
	return font;
}

recorded_run record_run(const std::string &document, const std::string &keys, record_format format,
			const std::string &path, const record_size &size)
{
	recorded_run run{};
	video_module_from(QUORLA_VIDEO_MODULE);
	output_file file(path);
	// Declared after file, so the writer is destroyed while the descriptor is still open.
	std::unique_ptr<record_writer> writer(record_writer_open(format, file.fd, size, run.error));
	if (!writer)
		return run;
	recorder to(*writer, record_font());
	recording_screen screen(to);
	typed_keys source(keys);
	{
		scratch_dir dir;
		dir.write("quorla.doc", document);
		run.status = machine_run(reader_main, &screen, &source);
	}
	run.frames = std::move(screen.frames);
	// A failed frame skips finish, so error then tells of that frame.
	run.written = screen.ok && writer->finish();
	if (!run.written)
		run.error = writer->error();
	return run;
}

std::vector<uint8_t> expected_rgb(const shown_frame &shown, const record_size &size)
{
	std::vector<uint8_t> dots(PICTURE_DOTS);
	picture_draw(shown.vga, record_font(), shown.frame, dots.data());
	std::vector<uint8_t> rgb((size_t)size.width * size.height * 3);
	for (int y = 0; y < size.height; y++) {
		for (int x = 0; x < size.width; x++) {
			// Lines and columns map each output dot to its picture dot: grown twofold, output
			// columns 2 and 3 both read column 1.
			uint32_t colour = vga_colours[dots[(size_t)size.lines[y] * PICTURE_WIDTH + size.columns[x]]];
			uint8_t *out = &rgb[((size_t)y * size.width + x) * 3];
			out[0] = (uint8_t)(colour >> 16), out[1] = (uint8_t)(colour >> 8), out[2] = (uint8_t)colour;
		}
	}
	return rgb;
}

output_file::output_file(const std::string &path) : fd(open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0666))
{
}

output_file::~output_file()
{
	if (fd >= 0)
		close(fd);
}

record_dir::record_dir()
{
	// An array, since mkdtemp writes the chosen name over the Xs.
	char name[] = "/tmp/quorla-record-XXXXXX";
	path = mkdtemp(name);
}

record_dir::~record_dir()
{
	std::filesystem::remove_all(path);
}
