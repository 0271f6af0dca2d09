// Growing or shrinking the picture with whole dots: every output that shows
// it at another size (the window, the terminal's pixels, the recordings)
// takes its dots from here, so that all of them show the same ones.
#ifndef QUORLA_HOST_PICTURE_SCALE_H
#define QUORLA_HOST_PICTURE_SCALE_H

#include <vector>

// For each of count dots that show size dots of the picture, the one under its
// middle: dot i shows dot (2i + 1) * size / (2 * count), rounded down.
std::vector<int> picture_scale(int count, int size);

#endif
