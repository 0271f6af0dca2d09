// Opening a document's file on the host: the one part of the DOS operations
// that differs between POSIX (document_file_posix.cpp) and Windows; and what
// separates the parts of a path there.
#ifndef QUORLA_HOST_DOCUMENT_FILE_H
#define QUORLA_HOST_DOCUMENT_FILE_H

#include <sys/stat.h>

// Opens the file at path (UTF-8) to read its bytes as they are stored, without
// waiting for a writer where it is a FIFO; only a regular file is a document.
// The descriptor, with info filled in and error null; or -1, with error saying why.
int document_file_open(const char *path, struct stat &info, const char *&error);

// The last part of a path, after its last separator ('/' on POSIX; '/', '\\'
// or a drive's ':' on Windows); the whole path where a separator ends it.
const char *path_last_part(const char *path);

#endif
