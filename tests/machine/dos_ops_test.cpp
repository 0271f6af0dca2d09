// The DOS file operations: however a run ends, the document it opened is
// closed, as DOS closes a program's files at its end.
#include <gtest/gtest.h>
#include <stdio.h>

#include <string>
#include <vector>

#include "pc_fixture.h"

namespace {

struct ending {
	const char *name;
	std::vector<timed_key> keys;
	int status;
};

// The descriptors the next few files opened get: the lowest free ones, which
// a descriptor left open below them would change.
std::vector<int> next_descriptors()
{
	std::vector<FILE *> probes;
	std::vector<int> descriptors;
	for (int count = 0; count < 4; count++) {
		probes.push_back(fopen("probe", "rb"));
		descriptors.push_back(fileno(probes.back()));
	}
	for (FILE *probe : probes)
		fclose(probe);
	return descriptors;
}

TEST(DosOps, EveryEndingClosesTheDocument)
{
	const std::vector<ending> endings = {
		{"rolled to its end", {}, 0},
		{"Esc", {{0, 0x1b}}, 0},
		{"a break in a pause", {{0, ' '}}, 130},
	};
	// Longer than a block, so that a run that stops early stops with it open.
	std::string document;
	for (int line = 0; line < 3000; line++)
		document += "line " + std::to_string(line) + "\r\n";
	scratch_dir dir;
	dir.write("probe", "");
	std::vector<int> before = next_descriptors();
	for (const ending &e : endings) {
		SCOPED_TRACE(e.name);
		EXPECT_EQ(run_reader(document, e.keys).status, e.status);
		EXPECT_EQ(next_descriptors(), before);
	}
}

}
