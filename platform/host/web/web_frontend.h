// The page's screen: the canvas, paced by the display's refresh, and the page's keys.
#ifndef QUORLA_WEB_FRONTEND_H
#define QUORLA_WEB_FRONTEND_H

#include "frontend.h"

// The frontend that shows the emulated adapter on the page's canvas.
frontend *web_frontend();

#endif
