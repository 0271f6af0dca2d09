// The trace of a run, line by line, and the frame hash.
#include <gtest/gtest.h>

#include <inttypes.h>
#include <stdio.h>

#include "adapter.h"
#include "pc_fixture.h"

namespace {

// FNV-1a 64 as published, over a byte string.
uint64_t fnv1a(const std::vector<uint8_t> &bytes)
{
	uint64_t hash = 14695981039346656037ull;
	for (uint8_t b : bytes) {
		hash ^= b;
		hash *= 1099511628211ull;
	}
	return hash;
}

TEST(Trace, HashOfAKnownPictureMatchesFnv1aOverCellsThenRegisters)
{
	vga_adapter vga;
	adapter_reset(vga);
	adapter_set_mode(vga, 0x03);
	std::vector<uint8_t> bytes;
	for (unsigned i = 0; i < 2080; i++) {
		vga.cells[i] = (uint16_t)(i * 0x0101 + 7);
		bytes.push_back((uint8_t)(i + 7));
		bytes.push_back((uint8_t)((i * 0x0101 + 7) >> 8));
	}
	vga.cells[2080] = 0xFFFF;   // past the hashed cells: must not count
	vga.crtc[0x08] = 0x05;
	vga.crtc[0x0A] = 0x2D;
	bytes.push_back(0x05);
	bytes.push_back(0x2D);
	ASSERT_EQ(bytes.size(), 4162u);
	EXPECT_EQ(adapter_hash(vga), fnv1a(bytes));

	// The first frame of every run: 2,080 cells of 0x0700, 0x08 = 0x01, 0x0A = 0x2d.
	for (unsigned i = 0; i < 2080; i++)
		vga.cells[i] = 0x0700;
	vga.crtc[0x08] = 0x01;
	EXPECT_EQ(adapter_hash(vga), 0xc2dd4a7ac5f95433ull);
}

TEST(Trace, TwoLineDocumentFromFirstLineToLast)
{
	run_result run = run_reader(std::string("abc\r\ndef\r\n", 10));
	std::vector<std::string> head(run.trace.begin(), run.trace.begin() + 7);
	EXPECT_EQ(head,
		  (std::vector<std::string>{"0 open quorla.doc ok", "0 read 16384 10", "0 mode 03", "0 crtc 0a 2d",
					    "0 crtc 08 01", "1 frame c2dd4a7ac5f95433", "1 crtc 08 02"}));
	ASSERT_GE(run.trace.size(), 4u);
	std::vector<std::string> tail(run.trace.end() - 4, run.trace.end());
	EXPECT_EQ(tail[0].compare(0, 10, "448 frame "), 0) << tail[0];
	EXPECT_EQ(tail[1], "448 close");
	EXPECT_EQ(tail[2], "448 mode 03");
	EXPECT_EQ(tail[3], "448 exit 0");

	// The refill after the last LF finds the end, during the second row cycle's row move.
	EXPECT_EQ(events(run, "read"), (std::vector<std::string>{"read 16384 10", "read 16384 0"}));
	EXPECT_NE(std::find(run.trace.begin(), run.trace.end(), "31 read 16384 0"), run.trace.end());

	// One frame line for each frame, in order, each a 16-digit hash.
	std::vector<std::string> frames = events(run, "frame");
	ASSERT_EQ(frames.size(), 448u);
	uint64_t expected = 1;
	for (const std::string &line : run.trace) {
		if (line.find(" frame ") == std::string::npos)
			continue;
		char hash[17];
		unsigned long long f;
		ASSERT_EQ(sscanf(line.c_str(), "%llu frame %16[0-9a-f]", &f, hash), 2) << line;
		EXPECT_EQ(f, expected++);
		EXPECT_EQ(strlen(hash), 16u);
	}
}

TEST(Trace, FrameHashIsThePictureAtTheRetrace)
{
	// The key point of the first cycle sees the frame hashed at frame 16: compare with its picture.
	run_result run = run_reader("abc\r\n", {{16, 0x1b}});
	ASSERT_EQ(run.key_points.size(), 1u);
	std::vector<uint8_t> bytes;
	for (uint16_t cell : run.screens[0]) {
		bytes.push_back((uint8_t)cell);
		bytes.push_back((uint8_t)(cell >> 8));
	}
	bytes.push_back(0x00);   // the row move wrote preset row scan 0 in frame 15
	bytes.push_back(0x2D);
	char line[64];
	snprintf(line, sizeof line, "16 frame %016" PRIx64, fnv1a(bytes));
	EXPECT_NE(std::find(run.trace.begin(), run.trace.end(), line), run.trace.end());
	EXPECT_EQ(events(run, "key"), std::vector<std::string>{"key 1b"});
}

}
