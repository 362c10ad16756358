// The tests' clock and their time bounds, and what they know of running
// under user-mode emulation (set by cmake/emulation.cmake at compile time,
// since the harness clears the environment).
#ifndef TARV_TESTS_TIMING_H
#define TARV_TESTS_TIMING_H

#include <stdint.h>
#include <time.h>

#ifndef TARV_TIME_SCALE
#define TARV_TIME_SCALE 1
#endif

#ifdef TARV_EMULATOR
static constexpr const char *tarv_emulator = TARV_EMULATOR;
#else
static constexpr const char *tarv_emulator = nullptr;
#endif

// Monotonic milliseconds, 64-bit on every platform.
static inline int64_t mono_ms()
{
	struct timespec ts;

	clock_gettime(CLOCK_MONOTONIC, &ts);
	return (int64_t)ts.tv_sec * 1000 + ts.tv_nsec / 1000000;
}

// A time bound of ms on a native run, stretched as far as emulation slows
// the programs under test; a bound is never dropped.
static inline int bound_ms(int ms)
{
	return ms * TARV_TIME_SCALE;
}

// Skips the rest of a test whose fact emulation hides from view; the
// native run of the same suite proves it.
#define SKIP_UNDER_EMULATION(why)                                           \
	do {                                                                \
		if (tarv_emulator != nullptr)                               \
			GTEST_SKIP() << "under " << tarv_emulator << ", " << \
			    why << "; the native run proves it";            \
	} while (0)

#endif
