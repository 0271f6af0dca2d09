// Sixteen bytes side by side in the compiler's vector extension, and the
// result of comparing them as a number: what the scans over text and over
// dots test sixteen at a time with.
#ifndef QUORLA_HOST_BYTE_LANES_H
#define QUORLA_HOST_BYTE_LANES_H

#include <stdint.h>
#include <string.h>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

typedef uint8_t byte_lanes __attribute__((vector_size(16)));

// A bit for each byte of a comparison's result, bit i set where byte i is all ones.
static inline unsigned lane_bits(byte_lanes compared)
{
#ifdef __SSE2__
	__m128i lanes;
	memcpy(&lanes, &compared, sizeof lanes);
	return (unsigned)_mm_movemask_epi8(lanes);
#else
	// Each half's top bits gathered into its top byte by one multiplication.
	uint64_t halves[2];
	memcpy(halves, &compared, sizeof halves);
	const uint64_t tops = 0x8080808080808080ull, gather = 0x0002040810204081ull;
	return (unsigned)((halves[0] & tops) * gather >> 56 | ((halves[1] & tops) * gather >> 56) << 8);
#endif
}

#endif
