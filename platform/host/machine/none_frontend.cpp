#include "frontend.h"

namespace {

// No screen: nothing to show and nothing to pace, so frames follow virtual time.
class none : public frontend {};

}

frontend *none_frontend()
{
	static none screen;
	return &screen;
}
