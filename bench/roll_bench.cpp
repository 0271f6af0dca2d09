// Headless roll benchmark: the reader on the emulated PC in virtual time,
// over generated documents, against the floor of any roll of the same
// document: 16 KB reads, memchr for each line end and one 4,160-byte move a
// line. The floor and the roll at step 16 run in turns, three times each, and
// the medians are compared. Documents over 100 MB are not traced.
//
//   build/bench/roll_bench [megabytes ...]     (default: 1 100)
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "clock.h"
#include "frontend.h"
#include "keys.h"
#include "machine.h"
#include "reader.h"
#include "trace.h"

namespace {

double seconds_since(clock_ns start)
{
	return (double)(monotonic_ns() - start) * 1e-9;
}

// Gives "+" at the first key points until the step is 16, and counts the key points.
class counting_keys : public key_source {
public:
	explicit counting_keys(int plus) : plus(plus) {}
	bool ready(uint64_t) override
	{
		key_points++;
		return plus > 0;
	}
	bool read(uint64_t, uint8_t &value) override
	{
		if (plus == 0)
			return false;
		plus--;
		value = '+';
		return true;
	}
	uint64_t key_points = 0;

private:
	int plus;
};

// Writes a document of about megabytes MB: prose-like lines of 0 to 120 bytes with a tab now
// and then, or, with columns, lines of that many bytes and no tab.
void write_document(const char *path, unsigned megabytes, unsigned columns)
{
	FILE *out = fopen(path, "wb");
	if (!out) {
		perror(path);
		exit(1);
	}
	const std::string words = "the reader rolls one document up the screen\tin step with the retrace ";
	std::vector<char> chunk;
	unsigned seed = 1;
	while (chunk.size() < (1u << 20)) {
		seed = seed * 1103515245 + 12345;
		unsigned length = columns ? columns : (seed >> 16) % 121;
		for (unsigned i = 0; i < length; i++) {
			char c = words[(i + seed) % words.size()];
			chunk.push_back(columns && c == '\t' ? ' ' : c);
		}
		chunk.push_back('\r');
		chunk.push_back('\n');
	}
	for (unsigned i = 0; i < megabytes; i++)
		fwrite(chunk.data(), 1, 1u << 20, out);
	fclose(out);
}

struct result {
	double seconds;
	uint64_t cycles;   // row cycles of a roll, lines of the floor
};

// The floor: the document read in blocks as the reader reads it, each line end
// found with memchr, and a row move of rows 1 to 26 for each.
result floor_once(const char *path)
{
	static uint8_t block[BLOCK_SIZE];
	static uint16_t cells[DISPLAY_CELLS];
	clock_ns start = monotonic_ns();
	int fd = open(path, O_RDONLY);
	if (fd < 0) {
		perror(path);
		exit(1);
	}
	uint64_t lines = 0;
	ssize_t got;
	while ((got = read(fd, block, sizeof block)) > 0) {
		const uint8_t *p = block, *end = block + got;
		while (const void *cr = memchr(p, '\r', (size_t)(end - p))) {
			memmove(cells, cells + ROW_CELLS, SCREEN_CELLS * sizeof cells[0]);
			asm volatile("" : : "r"(cells) : "memory");
			lines++;
			p = (const uint8_t *)cr + 1;
		}
	}
	close(fd);
	return {seconds_since(start), lines};
}

result roll_once(int plus, bool trace)
{
	counting_keys keys(plus);
	FILE *sink = trace ? fopen("/dev/null", "w") : nullptr;
	trace_to(sink);
	clock_ns start = monotonic_ns();
	int status = machine_run(reader_main, none_frontend(), &keys);
	double seconds = seconds_since(start);
	trace_to(nullptr);
	if (sink)
		fclose(sink);
	if (status != 0) {
		fprintf(stderr, "roll_bench: the reader ended with %d\n", status);
		exit(1);
	}
	return {seconds, keys.key_points};
}

double median(std::vector<double> v)
{
	std::sort(v.begin(), v.end());
	return v[v.size() / 2];
}

void print_row(unsigned megabytes, const char *document, const char *run, const result &got)
{
	printf("%5u MB  %-10s %-16s %9.3f %9.1f %14.0f\n", megabytes, document, run, got.seconds,
	       megabytes / got.seconds, got.cycles / got.seconds);
}

}

int main(int argc, char **argv)
{
	std::vector<unsigned> sizes;
	for (int i = 1; i < argc; i++)
		sizes.push_back((unsigned)atoi(argv[i]));
	if (sizes.empty())
		sizes = {1, 100};

	char dir[] = "/tmp/quorla-bench-XXXXXX";
	if (!mkdtemp(dir) || chdir(dir) != 0) {
		perror("roll_bench");
		return 1;
	}
	printf("%8s  %-10s %-16s %9s %9s %14s\n", "size", "document", "run", "seconds", "MB/s", "cycles/s");
	const struct {
		const char *name;
		unsigned columns;
	} documents[] = {{"prose", 0}, {"60 columns", 60}};
	for (unsigned megabytes : sizes) {
		for (const auto &document : documents) {
			write_document("quorla.doc", megabytes, document.columns);
			std::vector<double> floor_times, roll_times;
			result floor{}, roll{};
			for (int round = 0; round < 3; round++) {
				floor = floor_once("quorla.doc");
				roll = roll_once(4, false);
				floor_times.push_back(floor.seconds);
				roll_times.push_back(roll.seconds);
			}
			floor.seconds = median(floor_times);
			roll.seconds = median(roll_times);
			print_row(megabytes, document.name, "floor", floor);
			print_row(megabytes, document.name, "step 16", roll);
			print_row(megabytes, document.name, "step 1", roll_once(0, false));
			// A traced roll writes a line a frame: minutes for a large document.
			if (megabytes <= 100)
				print_row(megabytes, document.name, "step 1, traced", roll_once(0, true));
			printf("%5u MB  %-10s step 16 / floor: %.2f\n", megabytes, document.name,
			       roll.seconds / floor.seconds);
			unlink("quorla.doc");
		}
	}
	rmdir(dir);

	struct rusage usage;
	getrusage(RUSAGE_SELF, &usage);
	printf("peak RSS: %ld KB\n", usage.ru_maxrss);
	return 0;
}
