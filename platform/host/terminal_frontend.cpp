/*
 * Offers no terminal frontend: the caller always gets a null pointer.
 */
#include "frontend.h"

frontend *terminal_frontend()
{
	return nullptr;
}
