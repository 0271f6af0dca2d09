// The one way quorla writes a file it makes (an export, a recording): the
// whole of it is written first under no name, or a temporary one beside it,
// and only then does it take the name, so that a break, a full disk, a failed
// write or a kill never leaves half a file under the name, nor changes the
// file that was there.
//
// The policy, the same for every output:
// - a symbolic link is followed to the file it names, and that file is
//   replaced; a link that points nowhere and a loop of links are refused;
// - an existing file keeps its mode (and, where quorla may, its owner); one
//   of several hard links is replaced by a file of its own, and notice() says
//   so: the other names keep the old content;
// - the temporary file is made with O_TMPFILE where the file system allows,
//   so that even SIGKILL leaves nothing; elsewhere it is a hidden name beside
//   the file, removed on every failure;
// - a device, a FIFO or a socket is written straight, never replaced, and a
//   name of one of the process's own descriptors (/dev/stdout, /dev/fd/N,
//   /proc/self/fd/N) is that descriptor, written where it stands (appending
//   when it was opened to append).
#ifndef QUORLA_HOST_REPLACE_FILE_H
#define QUORLA_HOST_REPLACE_FILE_H

#include <string>

#include "exit_status.h"
#include "output_target.h"

enum replace_temporary {
	TEMPORARY_UNNAMED_WHERE_ABLE,   // O_TMPFILE, else a named one
	TEMPORARY_NAMED,                // always a hidden name beside the file
};

class replace_file {
public:
	replace_file() = default;
	// What open made and commit did not make out's is removed.
	~replace_file();
	replace_file(const replace_file &) = delete;
	replace_file &operator=(const replace_file &) = delete;

	// Makes ready to write out. A failure's message is the name quoted and why
	// (status EXIT_SETTINGS), or empty with a break's status when a break ended
	// the wait to open a FIFO.
	step_result open(const char *out, replace_temporary temporary = TEMPORARY_UNNAMED_WHERE_ABLE);
	// Where to write, once open.
	int descriptor() const { return fd; }
	// A name that opens what descriptor() writes to, for a writer that opens by name.
	std::string name() const;
	// Makes what was written out's: synced, named, and the file that was there
	// replaced at once. Closes the descriptor (but the process's own). A failure
	// removes what was made; its message is as open's.
	step_result commit();
	// Removes what was made; out is left as it was.
	void discard();
	// After commit, what the user should be told (a hard link split), or empty.
	const std::string &notice() const { return told; }

private:
	step_result open_temporary(replace_temporary temporary);
	int link_unnamed();
	step_result failed(int cause);

	output_target target;
	std::string out_name;
	int fd = -1;
	bool unnamed = false;      // fd is an O_TMPFILE file, not yet linked
	std::string temporary;     // the temporary file's name, while it has one
	bool linked_new = false;   // the file was linked in as out, which was not there, and not yet kept
	std::string told;
};

#endif
