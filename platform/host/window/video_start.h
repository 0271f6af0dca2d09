// Starting SDL's video for the window: only on drivers that have somewhere to
// show it, quietly, and let go of at the end of the run.
#ifndef QUORLA_HOST_VIDEO_START_H
#define QUORLA_HOST_VIDEO_START_H

// Starts SDL's video on the first of the drivers that may show a window here and
// opens; false when none does. Asked for by name, any display SDL can open will
// do (the console's own frame buffer too); otherwise only a desktop's (X11 or
// Wayland). A driver the user named in SDL_VIDEODRIVER is SDL's to take.
bool video_start(bool asked);

#endif
