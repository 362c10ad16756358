// bridge/clock.cpp built once more, as it stands, over a clock source that
// its test sets, and under another name beside the program's own.
#include <time.h>

extern "C" int test_clock_source(clockid_t id, struct timespec *ts);

#define clock_gettime test_clock_source
#define monotonic_ms clock_under_test_ms
#include "../../bridge/clock.cpp"  // NOLINT(bugprone-suspicious-include): the file under test
