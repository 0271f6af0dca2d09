// The page has no font files to read, so it needs no zlib: the web build's
// stand-in for the few calls of it that font loading makes, where inflating
// cannot begin, as for a compressed file that cannot be read. The page's font
// comes built in.
#ifndef QUORLA_WEB_NO_ZLIB_H
#define QUORLA_WEB_NO_ZLIB_H

#define Z_OK 0
#define Z_STREAM_END 1
#define Z_NEED_DICT 2
#define Z_DATA_ERROR (-3)
#define Z_MEM_ERROR (-4)
#define Z_VERSION_ERROR (-6)
#define Z_NO_FLUSH 0
#define MAX_WBITS 15

typedef unsigned int uInt;

typedef struct z_stream_s {
	const unsigned char *next_in;
	uInt avail_in;
	unsigned char *next_out;
	uInt avail_out;
	const char *msg;
} z_stream;

static inline int inflateInit2(z_stream *, int)
{
	return Z_VERSION_ERROR;
}
static inline int inflate(z_stream *, int)
{
	return Z_DATA_ERROR;
}
static inline int inflateReset(z_stream *)
{
	return Z_OK;
}
static inline int inflateEnd(z_stream *)
{
	return Z_OK;
}

#endif
