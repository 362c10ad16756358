// The monotonic clock, read only here.
#include "clock.h"

#include <time.h>

extern "C" int64_t monotonic_ms(void)
{
	struct timespec ts;

	// A monotonic clock that Linux always has cannot fail here.
	clock_gettime(CLOCK_MONOTONIC, &ts);
	// Widened before the product: a 32-bit time_t would overflow it.
	return (int64_t)ts.tv_sec * 1000 + (int64_t)(ts.tv_nsec / 1000000);
}
