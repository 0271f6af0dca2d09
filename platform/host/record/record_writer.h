// A writer of a recording: takes the frames the VGA shows, one a retrace, as
// pictures of palette indices, grows them to the recording's size and writes
// them to a file.
#ifndef QUORLA_HOST_RECORD_WRITER_H
#define QUORLA_HOST_RECORD_WRITER_H

#include <stdint.h>

#include <string>

#include "record_format.h"
#include "record_size.h"

// The VGA's frame rate, 70.086 Hz, as a fraction.
#define RECORD_RATE_NUM 70086
#define RECORD_RATE_DEN 1000

class record_writer {
public:
	virtual ~record_writer() = default;
	// False when the next frame's picture would not be used: it need not be drawn.
	virtual bool wants_picture() const = 0;
	// One more frame: its picture (PICTURE_WIDTH by PICTURE_HEIGHT indices), or null
	// when it is the one given last or not wanted.
	// False when it could not be written; error() says why.
	virtual bool frame(const uint8_t *picture) = 0;
	// Writes what is left and ends the file; false, with error(), when that failed.
	virtual bool finish() = 0;
	// Frames taken so far.
	virtual uint64_t frames() const = 0;
	const std::string &error() const { return reason; }

protected:
	std::string reason;
};

// A writer of this format, of frames of this size, to the file open as fd, from
// where it stands: a regular file open to read and write (an MP4 reads back what it
// wrote, to put its index in front), or a pipe, which takes GIF and WebM. The
// descriptor stays the caller's, to close once the writer has finished: a name is
// never opened, so nothing in one can pick another place to write. Null with the
// reason in error when it cannot be made.
record_writer *record_writer_open(record_format format, int fd, const record_size &size, std::string &error);

// A GIF writer.
record_writer *gif_writer_open(int fd, const record_size &size, std::string &error);

// An H.264/MP4 or VP9/WebM writer, from the video writer module; null with the
// reason, naming what to install, where the module or FFmpeg's libraries are missing.
record_writer *video_writer_open(record_format format, int fd, const record_size &size, std::string &error);

#endif
