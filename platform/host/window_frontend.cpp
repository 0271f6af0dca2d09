#include "frontend.h"

frontend *window_frontend()
{
	return nullptr;
}
