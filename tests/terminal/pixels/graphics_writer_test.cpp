// Output that never waits for a slow terminal, on a socket read only when the test says so.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>
#include <thread>

#include "clock.h"
#include "graphics_writer.h"

namespace {

struct slow_terminal {
	int ends[2];
	slow_terminal()
	{
		signal(SIGPIPE, SIG_IGN);
		EXPECT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, ends), 0);
		int small = 4096;
		setsockopt(ends[0], SOL_SOCKET, SO_SNDBUF, &small, sizeof small);
		fcntl(ends[0], F_SETFL, fcntl(ends[0], F_GETFL) | O_NONBLOCK);
	}
	~slow_terminal()
	{
		close(ends[0]);
		if (ends[1] >= 0)
			close(ends[1]);
	}
	// Reads everything the writer has put in the socket so far.
	std::string read_all()
	{
		std::string got;
		char buffer[65536];
		fcntl(ends[1], F_SETFL, fcntl(ends[1], F_GETFL) | O_NONBLOCK);
		ssize_t n;
		while ((n = ::read(ends[1], buffer, sizeof buffer)) > 0)
			got.append(buffer, (size_t)n);
		return got;
	}
};

TEST(GraphicsWriter, AFrameWaitsForTheOneBeforeAndNothingBlocks)
{
	slow_terminal terminal;
	graphics_writer writer;
	writer.attach(terminal.ends[0], false);
	ASSERT_TRUE(writer.ready());
	std::string frame(1 << 20, 'x');
	frame += "end";
	writer.take(frame);   // far more than the socket holds: returns at once with the rest kept
	EXPECT_TRUE(writer.busy());
	EXPECT_FALSE(writer.ready());
	EXPECT_LT(writer.written(), frame.size());

	// The terminal reads; the rest goes out as it does, in order, and only then may the next frame come.
	std::string seen;
	for (int i = 0; i < 100000 && writer.busy(); i++) {
		seen += terminal.read_all();
		writer.pump();
	}
	seen += terminal.read_all();
	EXPECT_EQ(seen, frame);
	EXPECT_TRUE(writer.ready());
	EXPECT_EQ(writer.written(), frame.size());

	// A frame handed over whole goes out the same way, and leaves its string empty.
	std::string next = frame + "next", handed = next;
	writer.take(std::move(handed));
	EXPECT_TRUE(handed.empty());
	seen.clear();
	for (int i = 0; i < 100000 && writer.busy(); i++) {
		seen += terminal.read_all();
		writer.pump();
	}
	seen += terminal.read_all();
	EXPECT_EQ(seen, next);
}

TEST(GraphicsWriter, DrainingGivesUpOnATerminalThatNeverReadsOrHasGone)
{
	slow_terminal terminal;
	graphics_writer writer;
	writer.attach(terminal.ends[0], false);
	writer.take(std::string(1 << 20, 'x'));
	EXPECT_FALSE(writer.drain(50));
	EXPECT_TRUE(writer.busy());

	close(terminal.ends[1]);
	terminal.ends[1] = -1;
	EXPECT_FALSE(writer.pump());
	EXPECT_FALSE(writer.drain(50));
	EXPECT_FALSE(writer.ready());
}

TEST(GraphicsWriter, WritingUntilADueTimeWaitsForTheTerminalAndNoLonger)
{
	slow_terminal terminal;
	graphics_writer writer;
	writer.attach(terminal.ends[0], false);
	std::string frame(1 << 20, 'y');
	frame += "end";
	writer.take(frame);

	// Nobody reads: the wait ends at the due time with the rest still to write.
	int64_t start = monotonic_ns();
	EXPECT_TRUE(writer.write_until(start + 50 * 1000000LL));
	EXPECT_GE(monotonic_ns() - start, 50 * 1000000LL);
	EXPECT_TRUE(writer.busy());

	// The terminal reads as it can: everything goes out, in order, well before a distant due time.
	std::string seen;
	std::thread reader([&] {
		fcntl(terminal.ends[1], F_SETFL, fcntl(terminal.ends[1], F_GETFL) & ~O_NONBLOCK);
		char buffer[4096];
		ssize_t n;
		while (seen.size() < frame.size() && (n = ::read(terminal.ends[1], buffer, sizeof buffer)) > 0)
			seen.append(buffer, (size_t)n);
	});
	EXPECT_TRUE(writer.write_until(monotonic_ns() + 60 * 1000000000LL));
	reader.join();
	EXPECT_FALSE(writer.busy());
	EXPECT_EQ(seen, frame);
}

}
