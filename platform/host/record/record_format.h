// What a recording is written as, chosen by the name of the file it goes to.
#ifndef QUORLA_HOST_RECORD_FORMAT_H
#define QUORLA_HOST_RECORD_FORMAT_H

enum record_format {
	RECORD_GIF,    // an animated GIF of the 16 colours
	RECORD_MP4,    // H.264 in MP4
	RECORD_WEBM,   // VP9 in WebM
};

// The format a name ending in .gif, .mp4 or .webm (any case) asks for; false for any other name.
bool record_format_of(const char *path, record_format &format);

#endif
