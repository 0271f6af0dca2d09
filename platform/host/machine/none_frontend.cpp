#include "frontend.h"

namespace {

// No screen: nothing to show and nothing to pace, so frames follow virtual time.
class none : public frontend {};

none no_screen;

}

frontend *none_frontend()
{
	return &no_screen;
}
