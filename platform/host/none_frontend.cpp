/*
 * Supplies one shared frontend object that reports virtual time as true.
 */
#include "frontend.h"

namespace {

class none : public frontend {
public:
	bool virtual_time() const override { return true; }
};

}

frontend *none_frontend()
{
	static none screen;
	return &screen;
}
