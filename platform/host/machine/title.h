// The title of the screen quorla shows: the document's name and, while it
// rolls, how much of it has come on screen, how fast it rises, and a pause;
// and always the code page the PC holds. The name is quoted as messages
// quote it, so that no byte of it reaches a window system raw.
#ifndef QUORLA_HOST_TITLE_H
#define QUORLA_HOST_TITLE_H

#include <string>

#include "frontend.h"

// The title for the run as status tells it, in UTF-8 whatever the name's bytes are.
std::string title_text(const run_status &status);

// The title in the character set named (as iconv names it: the locale's, for
// a window system's name in the locale's encoding): each character the set
// lacks as '?', and the dash as '-' where the set has none.
std::string title_in_charset(const std::string &title, const char *charset);

#endif
