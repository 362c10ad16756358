// The program's one reading of the clock, for every bound it computes.
#ifndef TARV_BRIDGE_CLOCK_H
#define TARV_BRIDGE_CLOCK_H

#include <stdint.h>

// Milliseconds of the monotonic clock, in 64 bits whatever time_t and long
// hold, so that a bound holds after any uptime. C linkage: the one seam a
// test may wrap at link time to set the clock ahead.
extern "C" int64_t monotonic_ms(void);

#endif
