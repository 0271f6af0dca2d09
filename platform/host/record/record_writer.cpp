/*
 * Sends GIF to its own writer and the other formats to the video writer, once the build has
 * checked the rate.
 */
#include "record_writer.h"

#include "vga.h"

static_assert((double)RECORD_RATE_NUM / RECORD_RATE_DEN == VGA_FRAME_RATE, "the recording's rate is the VGA's");

record_writer *record_writer_open(record_format format, int fd, const record_size &size, std::string &error)
{
	if (format == RECORD_GIF)
		return gif_writer_open(fd, size, error);
	return video_writer_open(format, fd, size, error);
}
