/*
 * Gathers the run's files in one list, the document first, and compares each output given with
 * those already in it, so the first clash is returned as a failure naming both.
 */
#include "output_files.h"

#include "file_identity.h"
#include "quote.h"

namespace {

// A file the run reads or writes, as a message names it, and which file it is.
struct run_file {
	std::string called;
	file_identity identity;
};

// Regular files match by volume and index, so a hard link or symlink to the document counts as the
// document. An empty to_be matches nothing: /dev/null, which exists but is not regular, may be
// given for two outputs.
bool same(const run_file &a, const run_file &b)
{
	const file_identity &x = a.identity, &y = b.identity;
	if (x.regular && y.regular)
		return x.volume == y.volume && x.index == y.index;
	return !x.to_be.empty() && x.to_be == y.to_be;
}

}

step_result check_output_files(const settings &s, const standard_descriptors &held)
{
	const setting *outputs[] = {&s.trace, &s.export_to, &s.record};
	const char *name = s.document.name;
	bool from_stdin = name && name[0] == '-' && !name[1];
	std::vector<run_file> files = {{from_stdin ? "the document on standard input"
						   : "the document " + quote_name(name ? name : "quorla.doc"),
					document_identity(name ? name : "quorla.doc")}};
	for (const setting *given : outputs) {
		if (!given->value)
			continue;
		step_result open = check_not_closed(held, given->value);
		if (!open.ok())
			return open;
		run_file file = {std::string(given->source) + "=" + quote_name(given->value),
				 output_identity(given->value)};
		for (const run_file &earlier : files) {
			if (same(file, earlier))
				return step_result::failed(EXIT_SETTINGS, earlier.called + " and " + file.called +
										  " are the same file");
		}
		files.push_back(file);
	}
	return {};
}
