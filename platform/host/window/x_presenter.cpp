#include "x_presenter.h"

#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <string.h>
#include <sys/ipc.h>
#include <sys/shm.h>

#include <vector>

#include "picture.h"
#include "surface_view.h"

namespace {

struct x_view {
	Display *display;
	Window window;
	Visual *visual;
	int depth;
	GC gc;
	XImage *image;   // the grown tall picture, in shared memory
	XShmSegmentInfo segment;
	// The runs of each first line for the place of this height, made once: the same every frame.
	std::vector<view_run> runs[TALL_PICTURE_HEIGHT - PICTURE_HEIGHT + 1];
	int runs_height = -1;
};

// Lets go of the shared image, on both sides.
void free_image(x_view *x)
{
	if (!x->image)
		return;
	XShmDetach(x->display, &x->segment);
	XSync(x->display, False);
	x->image->data = nullptr;   // shared memory, not the image's own
	XDestroyImage(x->image);
	shmdt(x->segment.shmaddr);
	x->image = nullptr;
}

// A view of this window's X display; null when the window is not on X, the
// server lacks shared memory, or its dots are not those of the surface's format.
x_view *x_view_open(SDL_Window *window, const SDL_PixelFormat *format)
{
	SDL_SysWMinfo info;
	SDL_VERSION(&info.version);
	if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11)
		return nullptr;
	Display *display = info.info.x11.display;
	XWindowAttributes attributes;
	if (!XShmQueryExtension(display) || !XGetWindowAttributes(display, info.info.x11.window, &attributes))
		return nullptr;
	// The grown picture is in the surface's format: the server must take those dots as they are.
	Visual *visual = attributes.visual;
	if (format->BytesPerPixel != 4 || visual->red_mask != format->Rmask || visual->green_mask != format->Gmask ||
	    visual->blue_mask != format->Bmask)
		return nullptr;
	x_view *x = new x_view();
	x->display = display;
	x->window = info.info.x11.window;
	x->visual = visual;
	x->depth = attributes.depth;
	x->gc = XCreateGC(display, x->window, 0, nullptr);
	XSetForeground(display, x->gc, 0);
	return x;
}

// Lets go of the view and its image.
void x_view_close(x_view *x)
{
	if (!x)
		return;
	free_image(x);
	XFreeGC(x->display, x->gc);
	delete x;
}

bool attach_failed;

int note_attach_error(Display *, XErrorEvent *)
{
	attach_failed = true;
	return 0;
}

// A shared image of the grown picture at this width, attached to the server; false when there is none to have.
bool make_image(x_view *x, int width)
{
	XImage *image = XShmCreateImage(x->display, x->visual, x->depth, ZPixmap, nullptr, &x->segment, width,
					TALL_PICTURE_HEIGHT);
	if (!image)
		return false;
	if (image->bits_per_pixel != 32 || image->bytes_per_line != width * 4) {
		XDestroyImage(image);
		return false;
	}
	x->segment.shmid = shmget(IPC_PRIVATE, (size_t)image->bytes_per_line * image->height, IPC_CREAT | 0600);
	x->segment.shmaddr = x->segment.shmid < 0 ? (char *)-1 : (char *)shmat(x->segment.shmid, nullptr, 0);
	if (x->segment.shmid >= 0)
		shmctl(x->segment.shmid, IPC_RMID, nullptr);   // gone once both sides let go of it
	if (x->segment.shmaddr == (char *)-1) {
		XDestroyImage(image);
		return false;
	}
	image->data = x->segment.shmaddr;
	x->segment.readOnly = True;
	// A server on another machine cannot attach: its error arrives by the end of the sync.
	attach_failed = false;
	int (*old_handler)(Display *, XErrorEvent *) = XSetErrorHandler(note_attach_error);
	XShmAttach(x->display, &x->segment);
	XSync(x->display, False);
	XSetErrorHandler(old_handler);
	x->image = image;
	if (attach_failed) {
		image->data = nullptr;
		XDestroyImage(image);
		shmdt(x->segment.shmaddr);
		x->image = nullptr;
		return false;
	}
	return true;
}

// The shared memory of an image this wide, for the grown picture; null when there is none to have.
uint8_t *x_view_memory(x_view *x, int width)
{
	if (x->image && x->image->width != width)
		free_image(x);
	if (!x->image && !make_image(x, width))
		return nullptr;
	return (uint8_t *)x->image->data;
}

// Puts the picture that starts at this line of the tall picture into the place, and
// when whole the black around it too; returns once the server has taken the lines.
void x_view_show(x_view *x, const surface_view &view, int first_line, bool whole)
{
	if (whole) {
		const SDL_Rect &p = view.place;
		XRectangle around[4] = {
			{0, 0, (unsigned short)view.width, (unsigned short)p.y},
			{0, (short)(p.y + p.h), (unsigned short)view.width, (unsigned short)(view.height - p.y - p.h)},
			{0, (short)p.y, (unsigned short)p.x, (unsigned short)p.h},
			{(short)(p.x + p.w), (short)p.y, (unsigned short)(view.width - p.x - p.w), (unsigned short)p.h},
		};
		XFillRectangles(x->display, x->window, x->gc, around, 4);
	}
	if (x->runs_height != view.place.h) {
		for (std::vector<view_run> &r : x->runs)
			r.clear();
		x->runs_height = view.place.h;
	}
	std::vector<view_run> &runs = x->runs[first_line];
	if (runs.empty())
		runs = view_runs(view, first_line);
	for (const view_run &run : runs)
		XShmPutImage(x->display, x->window, x->gc, x->image, 0, run.source, view.place.x,
			     view.place.y + run.line, (unsigned)view.place.w, (unsigned)run.count, False);
	// The next picture may be written into the image only once the server has taken this one.
	XSync(x->display, False);
}

class x_presenter : public presenter {
public:
	x_presenter(SDL_Window *window, x_view *x) : window(window), x(x) {}
	~x_presenter() override { x_view_close(x); }
	bool draw(const tall_picture &tall, picture_change change, int first_line) override;
	void present() override;
	void exposed() override { view.whole = true; }

	SDL_Window *window;
	x_view *x;
	surface_view view;
	int shown_line = 0;   // the tall picture's line at the top of the place
};

bool x_presenter::draw(const tall_picture &tall, picture_change change, int first_line)
{
	SDL_Surface *surface = SDL_GetWindowSurface(window);
	if (!surface || !view_attach(view, surface)) {
		view.have_picture = false;
		return true;
	}
	uint8_t *memory = x_view_memory(x, view.place.w);
	if (!memory)
		return false;
	if (view.grown != memory)
		view_grow_into(view, memory);
	view_take(view, tall, change);
	shown_line = first_line;
	return true;
}

void x_presenter::present()
{
	// Even a frame that changed nothing is presented, so that each one reaches the display once.
	x_view_show(x, view, shown_line, view.whole);
	view.whole = false;
}

}

presenter *x_presenter_open(SDL_Window *window)
{
	SDL_Surface *surface = SDL_GetWindowSurface(window);
	x_view *x = surface ? x_view_open(window, surface->format) : nullptr;
	if (!x)
		return nullptr;
	x_presenter *shown = new x_presenter(window, x);
	if (!view_attach(shown->view, surface)) {
		delete shown;
		return nullptr;
	}
	return shown;
}
