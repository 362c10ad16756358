// A test-only seam, linked into tarv-tune-menu-faulty alone: with
// TARV_FAIL_LAUNCH=N the Nth pipe the program opens, that is the Nth
// command it starts, fails as if no descriptor were left; with
// TARV_FAIL_EXEC=1 every child's exec of the server fails as if the server
// were not installed.
#include <errno.h>
#include <stdarg.h>
#include <stdlib.h>
#include <unistd.h>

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

// execl, as the launcher calls it, through execv: its arguments are
// collected into a vector, which execl's variable list cannot be passed on.
extern "C" int __wrap_execl(const char *path, const char *arg, ...)
{
	enum { MOST_ARGS = 8 };
	char *argv[MOST_ARGS + 1];
	const char *fail = getenv("TARV_FAIL_EXEC");
	int n = 0;
	va_list ap;

	if (fail != nullptr && strtol(fail, nullptr, 10) == 1) {
		errno = ENOENT;
		return -1;
	}
	va_start(ap, arg);
	for (const char *a = arg; a != nullptr && n < MOST_ARGS; a = va_arg(ap, const char *))
		argv[n++] = const_cast<char *>(a);
	va_end(ap);
	argv[n] = nullptr;
	return execv(path, argv);
}
