// Video on Windows: FFmpeg's libraries are not built for it, so a video is
// refused before anything runs, and only GIFs are recorded.
#include "record_writer.h"

record_writer *video_writer_open(record_format, int, const record_size &, std::string &error)
{
	error = "recording video needs the Linux build of quorla; record a .gif here";
	return nullptr;
}
