// The clock's own arithmetic at any uptime: bridge/clock.cpp over a clock
// source that reads what the test sets, past what 31 and 32 bits hold.
#include <gtest/gtest.h>

#include <stdint.h>
#include <time.h>

#include <vector>

extern "C" int64_t clock_under_test_ms(void);

static struct timespec source_reads;
static clockid_t source_asked = -1;

extern "C" int test_clock_source(clockid_t id, struct timespec *ts)
{
	source_asked = id;
	*ts = source_reads;
	return 0;
}

// Sets the source to ms milliseconds and nsec_rest nanoseconds beyond them.
static void source_at(int64_t ms, long nsec_rest)
{
	source_reads.tv_sec = (time_t)(ms / 1000);
	source_reads.tv_nsec = (long)(ms % 1000) * 1000000L + nsec_rest;
}

TEST(MonotonicMs, ReadsTheMonotonicClockExactlyPast31And32Bits)
{
	struct Case {
		int64_t ms;
		long nsec_rest;
	};
	std::vector<Case> cases = {
		{ 0, 0 }, { 999, 999999 },
		{ (INT64_C(1) << 31) - 1, 999999 }, { INT64_C(1) << 31, 0 },
		{ (INT64_C(1) << 31) + 1, 1 }, { (INT64_C(1) << 31) + 600, 0 },
		{ (INT64_C(1) << 32) - 1, 0 }, { INT64_C(1) << 32, 500000 },
		{ (INT64_C(1) << 32) + 600, 0 },
	};
	// Beyond 2^31 seconds only where time_t holds them.
	if (sizeof(time_t) > 4)
		cases.push_back({ INT64_C(1) << 42, 0 });
	for (const Case &c : cases) {
		SCOPED_TRACE(c.ms);
		source_asked = -1;
		source_at(c.ms, c.nsec_rest);
		EXPECT_EQ(clock_under_test_ms(), c.ms);
		EXPECT_EQ(source_asked, CLOCK_MONOTONIC);
	}
}
