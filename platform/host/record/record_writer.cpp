#include "record_writer.h"

record_writer *record_writer_open(record_format format, const char *path, int width, int height,
				  std::string &error)
{
	if (format == RECORD_GIF)
		return gif_writer_open(path, width, height, error);
	return video_writer_open(format, path, width, height, error);
}
