// The video writer is a module of its own, loaded only when a video is
// recorded: FFmpeg's libraries, and the many they pull in, cost every other
// run of quorla nothing. This is what the module and quorla agree on.
#ifndef QUORLA_HOST_VIDEO_MODULE_H
#define QUORLA_HOST_VIDEO_MODULE_H

#include <stdint.h>

#include <string>

#include "record_format.h"
#include "record_size.h"
#include "record_writer.h"

// The module's file name, beside quorla in the build tree, and where it is installed.
#define VIDEO_MODULE_FILE "quorla_video.so"
// The one function the module gives; its name changes with what it takes, so that
// a module of another build of quorla is not called with what it does not expect.
#define VIDEO_MODULE_OPEN "quorla_video_writer_open_fd"

// Opens an H.264/MP4 or VP9/WebM writer of frames drawn in these 16 colours (0xRRGGBB)
// to the file open as fd, as video_writer_open does.
typedef record_writer *video_module_open(record_format format, int fd, const record_size &size,
					 const uint32_t colours[16], std::string &error);

// Takes the module from this file instead of where quorla finds it (for the tests,
// which run from elsewhere in the build tree).
void video_module_from(const char *path);

#endif
