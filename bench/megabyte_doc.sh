#!/usr/bin/env bash
# About 1 MB of lines of varied words and lengths (0 to 120 bytes), CR LF ended,
# the same every time: the long document the recording benchmarks roll.
set -euo pipefail
awk 'BEGIN {
	split("the reader rolls one document up the screen in step with the retrace, a few scan lines a frame", w, " ")
	seed = 1; size = 0
	while (size < 1048576) {
		seed = (seed * 1103515245 + 12345) % 2147483648
		length_ = int(seed / 65536) % 121; line = ""
		for (i = 0; length(line) < length_; i++) line = line w[(i + seed) % 17 + 1] " "
		line = substr(line, 1, length_); printf "%s\r\n", line; size += length_ + 2
	}
}'
