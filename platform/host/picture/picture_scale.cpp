/*
 * Samples at dot centres in 64-bit arithmetic: 3 dots over 9 give 1, 4, 7.
 */
#include "picture_scale.h"

#include <stdint.h>

std::vector<int> picture_scale(int count, int size)
{
	std::vector<int> map(count > 0 ? count : 0);
	for (int i = 0; i < count; i++)
		map[i] = (int)(((int64_t)2 * i + 1) * size / (2 * (int64_t)count));
	return map;
}
