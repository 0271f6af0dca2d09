/* The floor of quorla's start-up: a program that does nothing but is linked to
 * the same libraries quorla's screens need (SDL2, ncursesw, giflib, X11), so
 * that the dynamic loader maps and relocates them as it does for quorla. */
#include <SDL.h>
#include <X11/Xlib.h>
#include <curses.h>
#include <gif_lib.h>
#include <stdio.h>

/* One function of each library, kept so that none is dropped as unneeded. */
void *volatile kept[] = {(void *)SDL_Init, (void *)initscr, (void *)GifErrorString, (void *)XOpenDisplay};

int main(void)
{
	puts("startup_reference");
	return 0;
}
