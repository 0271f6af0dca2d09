#include "output_files.h"

#include <errno.h>
#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include "quote.h"

namespace {

// A file the run reads or writes, as a message names it, and which file it is.
struct run_file {
	std::string called;
	bool regular = false;   // only a regular file is cut short by opening it to write
	dev_t device = 0;
	ino_t inode = 0;
	std::string to_be;   // a file not there yet: its path from the root, its folder's links followed
};

run_file identify(std::string called, int status, const struct stat &found)
{
	run_file file;
	file.called = std::move(called);
	file.regular = status == 0 && S_ISREG(found.st_mode);
	file.device = found.st_dev;
	file.inode = found.st_ino;
	return file;
}

// The output a setting names, found by its name (through any link).
run_file output(const setting &given)
{
	struct stat found;
	int status = stat(given.value, &found);
	run_file file = identify(std::string(given.source) + "=" + quote_name(given.value), status, found);
	if (status != 0 && errno == ENOENT) {
		// Two outputs not there yet are one file when their names come to one place.
		std::string name = given.value;
		size_t slash = name.rfind('/');
		std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : name.substr(0, slash);
		char *real = realpath(folder.c_str(), nullptr);
		if (real)
			file.to_be = std::string(real) + "/" + name.substr(slash + 1);
		free(real);
	}
	return file;
}

// The document: FILE, standard input for "-", else quorla.doc here.
run_file document(const char *name)
{
	struct stat found;
	if (name && name[0] == '-' && !name[1]) {
		int status = fstat(STDIN_FILENO, &found);
		return identify("the document on standard input", status, found);
	}
	int status = stat(name ? name : "quorla.doc", &found);
	return identify("the document " + quote_name(name ? name : "quorla.doc"), status, found);
}

bool same(const run_file &a, const run_file &b)
{
	if (a.regular && b.regular)
		return a.device == b.device && a.inode == b.inode;
	return !a.to_be.empty() && a.to_be == b.to_be;
}

}

step_result check_output_files(const settings &s, const standard_descriptors &held)
{
	const setting *outputs[] = {&s.trace, &s.export_to, &s.record};
	std::vector<run_file> files = {document(s.document.name)};
	for (const setting *given : outputs) {
		if (!given->value)
			continue;
		step_result open = check_not_closed(held, given->value);
		if (!open.ok())
			return open;
		run_file file = output(*given);
		for (const run_file &earlier : files) {
			if (same(file, earlier))
				return step_result::failed(EXIT_SETTINGS, earlier.called + " and " + file.called +
										  " are the same file");
		}
		files.push_back(file);
	}
	return {};
}
