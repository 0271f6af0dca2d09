#include "exit_status.h"
#include "record_frontend.h"

#include <errno.h>
#include <stdio.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

#include <memory>

#include "keyboard_break.h"
#include "machine.h"
#include "quote.h"
#include "record_format.h"
#include "record_host.h"
#include "record_output.h"
#include "record_progress.h"
#include "record_size.h"
#include "record_writer.h"
#include "recorder.h"

namespace {

class recording : public frontend {
public:
	recording(const record_settings &settings, const vga_font &font) : settings(settings), font(font) {}

	bool begin(std::string &error)
	{
		record_format format;
		if (!record_format_of(settings.path, format)) {
			error = "cannot record to " + quote_name(settings.path) +
				": the name must end in .gif, .mp4 or .webm";
			return false;
		}
		int scale = settings.scale ? settings.scale : format == RECORD_GIF ? 1 : 2;
		size = record_size_of(scale, settings.aspect);
		std::string reason;
		if (!output.begin(settings.path, reason)) {
			error = "cannot record to " + reason;
			return false;
		}
		// The writers are given the file, never a name: a name could be read as somewhere
		// else. A copy of the output's own descriptor keeps how it was opened (appending
		// to a descriptor of quorla's own) and needs no /proc.
		file = record_descriptor_copy(output.descriptor());
		if (file < 0) {
			error = "cannot record to " + quote_name(settings.path) + ": " + strerror(errno);
			output.discard();
			return false;
		}
		writer.reset(record_writer_open(format, file, size, reason));
		if (!writer) {
			error = "cannot record to " + quote_name(settings.path) + ": " + reason;
			end_file();
			output.discard();
			return false;
		}
		frames.reset(new recorder(*writer, font));
		if (isatty(STDERR_FILENO))
			progress.reset(new record_progress(stderr, settings.path));
		return true;
	}

	void retrace(const vga_adapter &vga, const run_status &status) override
	{
		if (failed)
			return;
		if (!frames->retrace(vga, status.frame)) {
			// The run ends here; the file is removed as for any run that did not end well.
			failed = true;
			reason = quote_name(settings.path) + ": " + writer->error();
			break_request(EXIT_SETTINGS);
			return;
		}
		if (progress)
			progress->frame(writer->frames(), status.bytes_shown, status.document_size);
	}

	void close(int status) override
	{
		if (progress)
			progress->end();
		ended = true;
		if (status != 0 || failed) {
			writer.reset();
			end_file();
			output.discard();
			return;
		}
		if (!writer->finish()) {
			failed = true;
			reason = quote_name(settings.path) + ": " + writer->error();
			writer.reset();
			end_file();
			output.discard();
			return;
		}
		writer.reset();
		if (!end_file()) {
			failed = true;
			reason = quote_name(settings.path) + ": " + strerror(errno);
			output.discard();
			return;
		}
		failed = !output.commit(reason);
	}

	int finish(int status) override
	{
		// Where the run never showed a frame, no recording was made.
		if (!ended) {
			writer.reset();
			end_file();
			output.discard();
		}
		if (!failed)
			return status;
		fprintf(stderr, "quorla: cannot record to %s\n", reason.c_str());
		return EXIT_SETTINGS;
	}

private:
	// Closes the file the writer wrote; false, with errno, when the last of it could not be written.
	bool end_file()
	{
		int fd = file;
		file = -1;
		return fd < 0 || ::close(fd) == 0;
	}

	record_settings settings;
	const vga_font &font;
	record_size size;
	record_output output;
	int file = -1;   // the temporary file, open for the writer
	std::unique_ptr<record_writer> writer;
	std::unique_ptr<recorder> frames;
	std::unique_ptr<record_progress> progress;
	bool failed = false, ended = false;
	std::string reason;
};

}

frontend *record_frontend(const record_settings &settings, const vga_font &font, std::string &error)
{
	std::unique_ptr<recording> made(new recording(settings, font));
	if (!made->begin(error))
		return nullptr;
	return made.release();
}
