// A test-only seam, linked into tarv-tune-menu-faulty alone: with
// TARV_FAIL_LAUNCH=N the Nth pipe the program opens, that is the Nth
// command it starts, fails as if no descriptor were left.
#include <errno.h>
#include <stdlib.h>

extern "C" int __real_pipe2(int fds[2], int flags);

extern "C" int __wrap_pipe2(int fds[2], int flags)
{
	static int calls;
	const char *n = getenv("TARV_FAIL_LAUNCH");

	if (n != nullptr && ++calls == strtol(n, nullptr, 10)) {
		errno = EMFILE;
		return -1;
	}
	return __real_pipe2(fds, flags);
}
