// Loaded into quorla with LD_PRELOAD by window_pacing.sh: notes the moment of
// every SDL_RenderPresent and writes them to $PRESENT_LOG when the process ends.
#define _GNU_SOURCE
#include <dlfcn.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <time.h>

#define MOST_PRESENTS (1 << 20)

static int64_t stamps[MOST_PRESENTS];
static size_t count;
static int64_t first_wall_ns;

static int64_t clock_ns(clockid_t clock)
{
	struct timespec t;
	clock_gettime(clock, &t);
	return (int64_t)t.tv_sec * 1000000000 + t.tv_nsec;
}

void SDL_RenderPresent(void *renderer)
{
	static void (*real)(void *);
	if (!real)
		real = (void (*)(void *))dlsym(RTLD_NEXT, "SDL_RenderPresent");
	real(renderer);
	if (count == 0)
		first_wall_ns = clock_ns(CLOCK_REALTIME);
	if (count < MOST_PRESENTS)
		stamps[count++] = clock_ns(CLOCK_MONOTONIC);
}

__attribute__((destructor)) static void write_log(void)
{
	const char *path = getenv("PRESENT_LOG");
	// Only the process that presented writes: /usr/bin/time, loaded with this too, does not.
	FILE *log = path && count ? fopen(path, "w") : NULL;
	if (!log)
		return;
	fprintf(log, "first %lld\n", (long long)first_wall_ns);
	for (size_t i = 0; i < count; i++)
		fprintf(log, "%lld\n", (long long)stamps[i]);
	fclose(log);
}
