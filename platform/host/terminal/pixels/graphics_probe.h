// Finding out, once at start, whether the terminal shows pixels and how many
// it has: a few queries written to it and their answers read back briefly.
#ifndef QUORLA_HOST_GRAPHICS_PROBE_H
#define QUORLA_HOST_GRAPHICS_PROBE_H

#include <stddef.h>
#include <stdint.h>

#include <string>

// The queries, in the order sent: the kitty graphics query, the text area and
// the cell in pixels, the terminal's name and version, and the primary device
// attributes last, which every terminal answers and answers last.
extern const char graphics_queries[];

// How long the kitty graphics query is that leads graphics_queries.
extern const size_t graphics_kitty_query_length;

// Whether a terminal multiplexer (tmux, GNU screen) stands between quorla and
// the terminal, by the environment: tmux or sty (TMUX, STY) set, or term (TERM)
// tmux... or screen.... A multiplexer shows no kitty graphics, and tmux takes
// the query for the pane's title and keeps it there after quorla ends.
bool graphics_multiplexed(const char *tmux, const char *sty, const char *term);

// How long a terminal that never answers the device attributes is waited for:
// every terminal that answers ends the wait sooner, but over a slow link, or
// from a terminal busy starting up, the answers can take a few hundred ms.
#define GRAPHICS_PROBE_MS 500

// What the answers told.
struct graphics_answers {
	bool kitty = false;                    // the kitty graphics query was answered OK
	bool sixel = false;                    // the device attributes list sixel graphics (4)
	bool attributes = false;               // the device attributes came: nothing more is to come
	bool sixel_fill = false;               // the terminal, by its name, fills an opaque sixel image with register 0
	int area_width = 0, area_height = 0;   // the text area in pixels; 0: not told
	int cell_width = 0, cell_height = 0;   // one cell in pixels; 0: not told
};

// Reads the answers in these bytes; what is not an answer is passed over and,
// where typed is given, appended to it in order (keys typed meanwhile, and an
// answer cut short at the end).
graphics_answers graphics_parse_answers(const uint8_t *bytes, size_t length, std::string *typed = nullptr);

// The terminal's size in cells and in pixels, from the window size it reports
// and, where that has no pixels, from the answers.
struct terminal_size {
	int columns = 0, rows = 0;
	int width = 0, height = 0;   // pixels of the text area; 0: unknown
};

// The most pixels a text area is taken to have each way, and cells: more is no screen.
#define TERMINAL_MOST_PIXELS 16384
#define TERMINAL_MOST_CELLS 4096

// The size in pixels from the window size's own pixel fields, else from the
// answers: the text area, else the cell times the cells; 0 by 0 when none tells.
// Each is held to what a screen can be.
terminal_size graphics_size(int columns, int rows, int x_pixels, int y_pixels, const graphics_answers &answers);

// Writes the queries to out (less the kitty query unless ask_kitty) and reads
// answers from in until the device attributes come or limit_ms pass; in must be
// in a mode that passes bytes as they come, without echo. What came that is no
// answer goes to typed, where given.
graphics_answers graphics_probe(int in, int out, int limit_ms, std::string *typed = nullptr, bool ask_kitty = true);

#endif
