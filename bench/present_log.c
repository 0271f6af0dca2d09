// Loaded into quorla with LD_PRELOAD by window_pacing.sh: notes the moment of
// every present, through a renderer (SDL_RenderPresent) or straight to the
// window's own surface (SDL_UpdateWindowSurface and SDL_UpdateWindowSurfaceRects),
// or by quorla's own puts from X shared memory (an XSync after XShmPutImage),
// and writes them to $PRESENT_LOG when the process ends.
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
static int puts_waiting;   // XShmPutImage calls since the last XSync
static int in_sdl;         // inside SDL's own surface update, which is counted by itself

static int64_t clock_ns(clockid_t clock)
{
	struct timespec t;
	clock_gettime(clock, &t);
	return (int64_t)t.tv_sec * 1000000000 + t.tv_nsec;
}

static void note_present(void)
{
	if (count == 0)
		first_wall_ns = clock_ns(CLOCK_REALTIME);
	if (count < MOST_PRESENTS)
		stamps[count++] = clock_ns(CLOCK_MONOTONIC);
}

void SDL_RenderPresent(void *renderer)
{
	static void (*real)(void *);
	if (!real)
		real = (void (*)(void *))dlsym(RTLD_NEXT, "SDL_RenderPresent");
	real(renderer);
	note_present();
}

int SDL_UpdateWindowSurface(void *window)
{
	static int (*real)(void *);
	if (!real)
		real = (int (*)(void *))dlsym(RTLD_NEXT, "SDL_UpdateWindowSurface");
	in_sdl = 1;
	int result = real(window);
	in_sdl = 0;
	note_present();
	return result;
}

int SDL_UpdateWindowSurfaceRects(void *window, const void *rects, int count_of_rects)
{
	static int (*real)(void *, const void *, int);
	if (!real)
		real = (int (*)(void *, const void *, int))dlsym(RTLD_NEXT, "SDL_UpdateWindowSurfaceRects");
	in_sdl = 1;
	int result = real(window, rects, count_of_rects);
	in_sdl = 0;
	note_present();
	return result;
}

int XShmPutImage(void *display, unsigned long drawable, void *gc, void *image, int src_x, int src_y, int dst_x,
		 int dst_y, unsigned width, unsigned height, int send_event)
{
	static int (*real)(void *, unsigned long, void *, void *, int, int, int, int, unsigned, unsigned, int);
	if (!real)
		real = (int (*)(void *, unsigned long, void *, void *, int, int, int, int, unsigned, unsigned,
				int))dlsym(RTLD_NEXT, "XShmPutImage");
	puts_waiting++;
	return real(display, drawable, gc, image, src_x, src_y, dst_x, dst_y, width, height, send_event);
}

int XSync(void *display, int discard)
{
	static int (*real)(void *, int);
	if (!real)
		real = (int (*)(void *, int))dlsym(RTLD_NEXT, "XSync");
	int result = real(display, discard);
	if (puts_waiting && !in_sdl)
		note_present();
	puts_waiting = 0;
	return result;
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
