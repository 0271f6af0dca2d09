// Keys from a pipe on Windows: quorla's key source (a thread reading the
// pipe) against the reference, PeekNamedPipe polling, in the same run: what
// a look at a key point costs on an idle pipe, and how long a key written
// into the pipe takes to be ready. Also whether PeekNamedPipe can look into
// standard input, where a shell's pipe comes in (under wine it cannot).
// Usage, under wine: some-command | pipe_keys_bench.exe [KEYS]
#include <windows.h>

#include <stdio.h>
#include <stdlib.h>

#include <algorithm>
#include <vector>

#include "keys.h"

namespace {

double now_us()
{
	static LARGE_INTEGER frequency = [] {
		LARGE_INTEGER f;
		QueryPerformanceFrequency(&f);
		return f;
	}();
	LARGE_INTEGER count;
	QueryPerformanceCounter(&count);
	return (double)count.QuadPart * 1e6 / (double)frequency.QuadPart;
}

void print_latencies(const char *what, std::vector<double> &us)
{
	std::sort(us.begin(), us.end());
	double sum = 0;
	for (double x : us)
		sum += x;
	printf("%-34s mean %7.1f us  p50 %7.1f  p99 %7.1f  max %7.1f\n", what, sum / (double)us.size(),
	       us[us.size() / 2], us[us.size() * 99 / 100], us.back());
}

}

int main(int argc, char **argv)
{
	int keys = argc > 1 ? atoi(argv[1]) : 1000;
	DWORD available;
	HANDLE shell_input = GetStdHandle(STD_INPUT_HANDLE);
	bool shell_peek = PeekNamedPipe(shell_input, nullptr, 0, nullptr, &available, nullptr);
	printf("PeekNamedPipe on standard input (type %lu): %s\n", GetFileType(shell_input),
	       shell_peek ? "works" : "fails");
	if (!shell_peek)
		printf("  error %lu\n", GetLastError());

	// quorla's key source on a pipe of its own, as a program's parent makes one.
	HANDLE read_end, write_end;
	CreatePipe(&read_end, &write_end, nullptr, 0);
	SetStdHandle(STD_INPUT_HANDLE, read_end);
	key_source *source = stdin_keys();
	// Settled on the idle pipe: what each later look costs.
	source->ready(0);
	double start = now_us();
	for (int i = 0; i < 100000; i++)
		source->ready(0);
	double source_look = (now_us() - start) / 100000;
	std::vector<double> source_latency;
	for (int i = 0; i < keys; i++) {
		DWORD written;
		double sent = now_us();
		WriteFile(write_end, "+", 1, &written, nullptr);
		while (!source->ready(0)) {
		}
		source_latency.push_back(now_us() - sent);
		uint8_t key;
		source->read(0, key);
		Sleep(1);
	}

	// The reference: PeekNamedPipe polled on another pipe, the byte read once it shows.
	HANDLE peek_read, peek_write;
	CreatePipe(&peek_read, &peek_write, nullptr, 0);
	start = now_us();
	for (int i = 0; i < 10000; i++)
		PeekNamedPipe(peek_read, nullptr, 0, nullptr, &available, nullptr);
	double peek_look = (now_us() - start) / 10000;
	std::vector<double> peek_latency;
	for (int i = 0; i < keys; i++) {
		DWORD written, got;
		char key;
		double sent = now_us();
		WriteFile(peek_write, "+", 1, &written, nullptr);
		do
			PeekNamedPipe(peek_read, nullptr, 0, nullptr, &available, nullptr);
		while (available == 0);
		ReadFile(peek_read, &key, 1, &got, nullptr);
		peek_latency.push_back(now_us() - sent);
		Sleep(1);
	}

	printf("a look on an idle pipe:  the key source %.2f us, PeekNamedPipe %.2f us (%.1f times)\n", source_look,
	       peek_look, peek_look / source_look);
	print_latencies("a key ready, the key source:", source_latency);
	print_latencies("a key ready, PeekNamedPipe:", peek_latency);
	return 0;
}
