// The tests' clock and their time bounds, and whether they run under a
// user-mode emulator, found out at run time from what the kernel says, so
// that a cross build, a build inside a foreign Debian tree and a package
// build there all learn it the same way.
#ifndef TARV_TESTS_TIMING_H
#define TARV_TESTS_TIMING_H

#include <errno.h>
#include <stdint.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <string>

inline std::string tarv_link_of(const std::string &path)
{
	char buf[4096];
	ssize_t n = readlink(path.c_str(), buf, sizeof(buf));

	return n < 0 ? std::string() : std::string(buf, (size_t)n);
}

// The emulator that runs this process, or "" natively. A user-mode emulator
// answers a process's questions about its own program for it, but not its
// parent's questions about a child: /proc/self/exe names this test program,
// while the kernel names the emulator as the program of a forked copy.
inline std::string probe_emulator()
{
	int hold[2];

	if (pipe(hold) == -1)
		return "";
	pid_t child = fork();
	switch (child) {
	case -1:
		close(hold[0]);
		close(hold[1]);
		return "";
	case 0: {
		char c;

		close(hold[1]);
		// Until the parent has looked.
		while (read(hold[0], &c, 1) == -1 && errno == EINTR) {
		}
		_exit(0);
	}
	}
	close(hold[0]);
	std::string self = tarv_link_of("/proc/self/exe");
	std::string kernel = tarv_link_of("/proc/" + std::to_string(child) + "/exe");
	close(hold[1]);
	// A reaper of the test's own may collect it first.
	while (waitpid(child, nullptr, 0) == -1 && errno == EINTR) {
	}
	if (self.empty() || kernel.empty() || self == kernel)
		return "";
	return kernel.substr(kernel.rfind('/') + 1);
}

// Asked once in a test program.
inline const std::string &emulator()
{
	static const std::string found = probe_emulator();

	return found;
}

inline bool emulated()
{
	return !emulator().empty();
}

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
	return emulated() ? ms * TARV_EMULATED_SCALE : ms;
}

// What a simulator a test starts is given as its lifetime, when the test
// sets none: as long as its test may run at all, so that it outlives every
// bound of that test, at any speed.
#ifdef TARV_TEST_LIMIT_S
static inline int sim_lifetime_s()
{
	return bound_ms(TARV_TEST_LIMIT_S * 1000) / 1000;
}
#endif

// Skips the rest of a test whose fact emulation hides from view; the
// native run of the same suite proves it.
#define SKIP_UNDER_EMULATION(why)                                           \
	do {                                                                \
		if (emulated())                                             \
			GTEST_SKIP() << "under " << emulator() << ", " <<   \
			    why << "; the native run proves it";            \
	} while (0)

#endif
