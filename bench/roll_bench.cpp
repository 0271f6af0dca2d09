// Headless roll benchmark: the reader on the emulated PC in virtual time,
// over documents of 1 MB and 100 MB, against a bare row-move copy.
//
//   build/bench/roll_bench [megabytes ...]     (default: 1 100)
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/resource.h>
#include <time.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "frontend.h"
#include "keys.h"
#include "machine.h"
#include "reader.h"
#include "trace.h"

namespace {

double now_seconds()
{
	struct timespec t;
	clock_gettime(CLOCK_MONOTONIC, &t);
	return (double)t.tv_sec + (double)t.tv_nsec * 1e-9;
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

// Writes a document of about megabytes MB: prose-like lines of 0 to 120 bytes, a tab now and then.
void write_document(const char *path, unsigned megabytes)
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
		unsigned length = (seed >> 16) % 121;
		for (unsigned i = 0; i < length; i++)
			chunk.push_back(words[(i + seed) % words.size()]);
		chunk.push_back('\r');
		chunk.push_back('\n');
	}
	for (unsigned i = 0; i < megabytes; i++)
		fwrite(chunk.data(), 1, 1u << 20, out);
	fclose(out);
}

// Time of one bare 4,160-byte move inside a 32 KB buffer, as the row move copies rows 1 to 26.
double bare_move_seconds()
{
	static uint16_t cells[16384];
	const int rounds = 2000000;
	double start = now_seconds();
	for (int i = 0; i < rounds; i++) {
		memmove(cells, cells + 80, 2080 * sizeof cells[0]);
		asm volatile("" : : "r"(cells) : "memory");
	}
	return (now_seconds() - start) / rounds;
}

struct result {
	double seconds;
	uint64_t cycles;
};

result run_once(int plus, bool trace)
{
	counting_keys keys(plus);
	FILE *sink = trace ? fopen("/dev/null", "w") : nullptr;
	trace_to(sink);
	double start = now_seconds();
	int status = machine_run(reader_main, none_frontend(), &keys);
	double seconds = now_seconds() - start;
	trace_to(nullptr);
	if (sink)
		fclose(sink);
	if (status != 0) {
		fprintf(stderr, "roll_bench: the reader ended with %d\n", status);
		exit(1);
	}
	return {seconds, keys.key_points};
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
	double move = bare_move_seconds();
	printf("bare 4160-byte move: %.1f ns\n", move * 1e9);
	printf("%-8s %-16s %10s %10s %14s %12s\n", "size", "run", "seconds", "MB/s", "row cycles/s", "cycle/move");
	for (unsigned megabytes : sizes) {
		write_document("quorla.doc", megabytes);
		struct {
			const char *name;
			int plus;
			bool trace;
		} runs[] = {{"step 1", 0, false}, {"step 16", 4, false}, {"step 1, traced", 0, true}};
		for (const auto &r : runs) {
			result got = run_once(r.plus, r.trace);
			double per_cycle = got.seconds / (double)got.cycles;
			printf("%4u MB  %-16s %10.3f %10.1f %14.0f %12.1f\n", megabytes, r.name, got.seconds,
			       megabytes / got.seconds, got.cycles / got.seconds, per_cycle / move);
		}
		unlink("quorla.doc");
	}
	rmdir(dir);

	struct rusage usage;
	getrusage(RUSAGE_SELF, &usage);
	printf("peak RSS: %ld KB\n", usage.ru_maxrss);
	return 0;
}
