#include "window_renderer.h"

#include <string.h>
#include <unistd.h>

// False when the machine has no graphics device for a GL to draw with: any GL there is the processor's.
static bool have_graphics_device()
{
	return access("/dev/dri", F_OK) == 0 || access("/dev/nvidiactl", F_OK) == 0;
}

bool software_rasteriser(SDL_Renderer *renderer)
{
	SDL_RendererInfo info;
	if (SDL_GetRendererInfo(renderer, &info) != 0 || !(info.flags & SDL_RENDERER_ACCELERATED) ||
	    strcmp(info.name, "software") == 0)
		return true;
	if (strncmp(info.name, "opengl", 6) != 0)
		return false;
	typedef const unsigned char *(*get_string_function)(unsigned name);
	const unsigned gl_renderer = 0x1F01;
	get_string_function get_string = (get_string_function)SDL_GL_GetProcAddress("glGetString");
	const char *name = get_string ? (const char *)get_string(gl_renderer) : nullptr;
	return name && (strstr(name, "llvmpipe") || strstr(name, "softpipe") || strstr(name, "swrast"));
}

SDL_Renderer *choose_renderer(SDL_Window *window)
{
	// A renderer the user named (SDL_RENDER_DRIVER) is used whoever draws its dots.
	const char *named = SDL_GetHint(SDL_HINT_RENDER_DRIVER);
	if (named && *named) {
		if (SDL_Renderer *renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_PRESENTVSYNC))
			return renderer;
	}
	// Without a graphics device no GL is even tried: loading a software one costs start-up time and memory.
	SDL_Renderer *renderer = nullptr;
	if (have_graphics_device()) {
		renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_PRESENTVSYNC);
		// A GL drawn by the processor copies every dot of the window several times a frame; the
		// window's own surface takes only the dots that changed, and the copy into the display server.
		if (!renderer || !software_rasteriser(renderer))
			return renderer;
		SDL_DestroyRenderer(renderer);
	}
	// Left to itself SDL would put the surface on a GL texture again; X11's own takes shared memory.
	SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
	return nullptr;
}
