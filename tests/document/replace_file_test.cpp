// The one file replacement of quorla's outputs: what a name to write names, the
// mode a file keeps, links, and that every failure leaves the folder as it was,
// with an unnamed temporary file and with a named one.
#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "output_target.h"
#include "replace_file.h"
#include "scratch_dir.h"

namespace {

std::string contents(const std::string &name)
{
	std::ifstream in(name, std::ios::binary);
	std::stringstream bytes;
	bytes << in.rdbuf();
	return bytes.str();
}

// The names in the current folder, in order.
std::vector<std::string> entries()
{
	std::vector<std::string> names;
	DIR *folder = opendir(".");
	while (dirent *entry = readdir(folder))
		if (std::string(entry->d_name) != "." && std::string(entry->d_name) != "..")
			names.push_back(entry->d_name);
	closedir(folder);
	std::sort(names.begin(), names.end());
	return names;
}

mode_t mode_of(const std::string &name)
{
	struct stat info;
	return stat(name.c_str(), &info) == 0 ? info.st_mode & 07777 : 0;
}

bool write_all(int fd, const std::string &bytes)
{
	return write(fd, bytes.data(), bytes.size()) == (ssize_t)bytes.size();
}

// Writes bytes to out through a replacement, committed; how it went.
step_result put(const char *out, const std::string &bytes, replace_temporary temporary)
{
	replace_file file;
	step_result opened = file.open(out, temporary);
	if (!opened.ok())
		return opened;
	if (!write_all(file.descriptor(), bytes))
		return step_result::failed(EXIT_SETTINGS, "short write");
	return file.commit();
}

const replace_temporary temporaries[] = {TEMPORARY_UNNAMED_WHERE_ABLE, TEMPORARY_NAMED};

std::string temporary_name(const ::testing::TestParamInfo<replace_temporary> &info)
{
	return info.param == TEMPORARY_NAMED ? "Named" : "Unnamed";
}

class ReplaceFile : public ::testing::TestWithParam<replace_temporary> {
protected:
	scratch_dir scratch;
};

struct own_descriptor_case {
	std::string name;
	int descriptor;
};

TEST(OwnDescriptor, NamesOfTheProcesssOwnDescriptors)
{
	std::string pid = std::to_string(getpid());
	const own_descriptor_case cases[] = {
		{"/dev/stdin", 0},
		{"/dev/stdout", 1},
		{"/dev/stderr", 2},
		{"/dev/fd/5", 5},
		{"/proc/self/fd/7", 7},
		{"/proc/thread-self/fd/3", 3},
		{"/proc/" + pid + "/fd/4", 4},
		{"/dev/./fd/6", 6},   // another way to the same folder
		{"//dev/fd/8", 8},
		{"/dev/fd/", -1},
		{"/dev/fd/x", -1},
		{"/dev/fd/05", -1},
		{"/dev/fd/-1", -1},
		{"/dev/fd/99999999999", -1},
		{"/dev/stdout2", -1},
		{"/proc/1/fd/3", -1},   // another process's
		{"fd/3", -1},
		{"out.doc", -1},
	};
	for (const own_descriptor_case &c : cases) {
		SCOPED_TRACE(c.name);
		EXPECT_EQ(own_descriptor(c.name), c.descriptor);
	}
}

// A descriptor named is written where it stands: one opened to append appends, and it stays open.
TEST(OwnDescriptor, IsWrittenWhereItStands)
{
	scratch_dir scratch;
	for (const char *form : {"/dev/fd/%d", "/proc/self/fd/%d", "link"}) {
		SCOPED_TRACE(form);
		scratch.write("log", "earlier\n");
		int log = open("log", O_WRONLY | O_APPEND | O_CLOEXEC);
		ASSERT_GE(log, 0);
		char name[64];
		snprintf(name, sizeof name, form, log);
		if (std::string(form) == "link") {
			unlink("link");
			ASSERT_EQ(symlink(("/dev/fd/" + std::to_string(log)).c_str(), "link"), 0);
		}
		step_result result = put(name, "export\n", TEMPORARY_UNNAMED_WHERE_ABLE);
		EXPECT_TRUE(result.ok()) << result.message;
		EXPECT_EQ(contents("log"), "earlier\nexport\n");
		EXPECT_EQ(close(log), 0) << "the descriptor was closed";
	}
	step_result closed = put("/dev/fd/999", "x", TEMPORARY_UNNAMED_WHERE_ABLE);
	EXPECT_EQ(closed.status, EXIT_SETTINGS);
	EXPECT_EQ(closed.message, "/dev/fd/999: Bad file descriptor");
}

struct mode_case {
	const char *what;
	mode_t existing;   // 0: no file there yet
	mode_t mask;
	mode_t expected;
};

TEST_P(ReplaceFile, KeepsTheModeOrGivesANewFilesOwn)
{
	const mode_case cases[] = {
		{"new, umask 022", 0, 022, 0644},     {"new, umask 077", 0, 077, 0600},
		{"0644, umask 077", 0644, 077, 0644}, {"0600, umask 022", 0600, 022, 0600},
		{"0640, umask 022", 0640, 022, 0640}, {"0755, umask 022", 0755, 022, 0755},
	};
	for (const mode_case &c : cases) {
		SCOPED_TRACE(c.what);
		unlink("out.doc");
		if (c.existing) {
			scratch.write("out.doc", "old");
			chmod("out.doc", c.existing);
		}
		mode_t before = umask(c.mask);
		step_result result = put("out.doc", "new", GetParam());
		umask(before);
		ASSERT_TRUE(result.ok()) << result.message;
		EXPECT_EQ(contents("out.doc"), "new");
		EXPECT_EQ(mode_of("out.doc"), c.expected);
		EXPECT_EQ(entries(), std::vector<std::string>{"out.doc"});
	}
}

// A link is followed to its file, which is replaced; a link to nothing, a loop and a folder are refused.
TEST_P(ReplaceFile, FollowsLinksToTheirFile)
{
	mkdir("sub", 0755);
	scratch.write("sub/file.doc", "old");
	ASSERT_EQ(symlink("sub/file.doc", "direct"), 0);
	ASSERT_EQ(symlink("file.doc", "sub/relative"), 0);
	ASSERT_EQ(symlink("sub/relative", "chain"), 0);
	for (const char *link : {"direct", "sub/relative", "chain"}) {
		SCOPED_TRACE(link);
		step_result result = put(link, link, GetParam());
		ASSERT_TRUE(result.ok()) << result.message;
		struct stat info;
		EXPECT_TRUE(lstat(link, &info) == 0 && S_ISLNK(info.st_mode));
		EXPECT_EQ(contents("sub/file.doc"), link);
	}

	ASSERT_EQ(symlink("missing.doc", "dangling"), 0);
	ASSERT_EQ(symlink("loop_b", "loop_a"), 0);
	ASSERT_EQ(symlink("loop_a", "loop_b"), 0);
	const struct {
		const char *name, *message;
	} refused[] = {
		{"dangling", "dangling: a symbolic link to missing.doc, which does not exist"},
		{"loop_a", "loop_a: Too many levels of symbolic links"},
		{"sub", "sub: Is a directory"},
		{"no/such/out.doc", "no/such/out.doc: No such file or directory"},
	};
	std::vector<std::string> before = entries();
	for (const auto &c : refused) {
		SCOPED_TRACE(c.name);
		step_result result = put(c.name, "new", GetParam());
		EXPECT_EQ(result.status, EXIT_SETTINGS);
		EXPECT_EQ(result.message, c.message);
	}
	EXPECT_EQ(entries(), before);
	EXPECT_EQ(contents("sub/file.doc"), "chain");
}

// A file of several names becomes a file of its own under the name written, and the user is told.
TEST_P(ReplaceFile, TellsWhenAHardLinkIsSplit)
{
	scratch.write("out.doc", "old");
	ASSERT_EQ(link("out.doc", "other.doc"), 0);
	replace_file file;
	ASSERT_TRUE(file.open("out.doc", GetParam()).ok());
	ASSERT_TRUE(write_all(file.descriptor(), "new"));
	ASSERT_TRUE(file.commit().ok());
	EXPECT_EQ(contents("out.doc"), "new");
	EXPECT_EQ(contents("other.doc"), "old");
	EXPECT_EQ(file.notice(), "out.doc is now a file of its own: its other hard link keeps the old content");
}

// Until commit nothing shows under the name; a write that fails or no commit at all leaves the folder as it was.
TEST_P(ReplaceFile, LeavesNothingWhenItFails)
{
	scratch.write("out.doc", "old");
	{
		replace_file file;
		ASSERT_TRUE(file.open("out.doc", GetParam()).ok());
		ASSERT_TRUE(write_all(file.descriptor(), "half"));
		EXPECT_EQ(contents("out.doc"), "old");
		// ends here without commit
	}
	EXPECT_EQ(entries(), std::vector<std::string>{"out.doc"});
	EXPECT_EQ(contents("out.doc"), "old");

	// A limit on the file's size makes the write fail as a full disk would, in a child of its own.
	for (const char *out : {"out.doc", "new.doc"}) {
		SCOPED_TRACE(out);
		pid_t child = fork();
		ASSERT_GE(child, 0);
		if (child == 0) {
			signal(SIGXFSZ, SIG_IGN);
			struct rlimit limit = {4096, 4096};
			setrlimit(RLIMIT_FSIZE, &limit);
			int code = 2;
			{
				replace_file file;
				if (file.open(out, GetParam()).ok())
					code = write_all(file.descriptor(), std::string(8192, 'x')) ? 3 : 0;
			}
			_exit(code);
		}
		int status;
		ASSERT_EQ(waitpid(child, &status, 0), child);
		EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
		EXPECT_EQ(entries(), std::vector<std::string>{"out.doc"});
		EXPECT_EQ(contents("out.doc"), "old");
	}
}

// A device is written straight, never replaced.
TEST_P(ReplaceFile, WritesADeviceStraight)
{
	ASSERT_TRUE(put("/dev/null", "anything", GetParam()).ok());
	struct stat info;
	ASSERT_EQ(stat("/dev/null", &info), 0);
	EXPECT_TRUE(S_ISCHR(info.st_mode));
	step_result full = put("/dev/full", "anything", GetParam());
	EXPECT_EQ(full.message, "short write");
}

INSTANTIATE_TEST_SUITE_P(Temporaries, ReplaceFile, ::testing::ValuesIn(temporaries), temporary_name);

}
