// The page has no font files to read, so it needs no zlib: the web build's
// stand-in for the few calls of it that font loading makes, each failing as
// for a file that cannot be opened. The page's font comes built in.
#ifndef QUORLA_WEB_NO_ZLIB_H
#define QUORLA_WEB_NO_ZLIB_H

#include <errno.h>

#define Z_OK 0
#define Z_STREAM_END 1
#define Z_ERRNO (-1)

typedef struct no_gz_file *gzFile;

static inline gzFile gzopen(const char *, const char *)
{
	errno = ENOENT;
	return nullptr;
}
static inline gzFile gzdopen(int, const char *)
{
	errno = ENOENT;
	return nullptr;
}
static inline int gzread(gzFile, void *, unsigned)
{
	return -1;
}
static inline const char *gzerror(gzFile, int *status)
{
	*status = Z_ERRNO;
	return "no compressed files here";
}
static inline int gzclose(gzFile)
{
	return 0;
}

#endif
