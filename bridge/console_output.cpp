// The program's one writer of standard output: whole writes that wait for
// a terminal that is not ready, and the end of the run when the screen fails.
#include "console_output.h"

#include "exit_status.h"
#include "sys_message.h"

#include <errno.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <string.h>
#include <sys/uio.h>
#include <unistd.h>

int console_output_init(void)
{
	// Unignored, a reader that is gone or a file at its size limit would
	// kill the program at its next write, with no word of why.
	if (signal(SIGPIPE, SIG_IGN) == SIG_ERR || signal(SIGXFSZ, SIG_IGN) == SIG_ERR)
		return -1;
	return 0;
}

[[noreturn]] static void output_failed(void)
{
	sys_message("Error: cannot write to standard output");
	exit(EXIT_DRIVER_FAILED);
}

// Sleeps until standard output takes bytes again. The descriptor's flags
// are shared with the shell, so its non-blocking mode is left as found.
static void wait_writable(void)
{
	struct pollfd p = { STDOUT_FILENO, POLLOUT, 0 };

	// An error or hang-up shows in the next write, which says why.
	if (poll(&p, 1, -1) == -1 && errno != EINTR)
		output_failed();
}

// Writes every byte of the parts, however the system splits the writes.
static void write_all(struct iovec *iov, int count)
{
	while (count > 0) {
		ssize_t n = writev(STDOUT_FILENO, iov, count);
		size_t done;

		if (n == -1) {
			if (errno == EAGAIN || errno == EWOULDBLOCK)
				wait_writable();
			else if (errno != EINTR)
				output_failed();
			continue;
		}
		// Drop the parts written whole, then what was written of the next.
		for (done = (size_t)n; count > 0 && done >= iov->iov_len; iov++, count--)
			done -= iov->iov_len;
		if (count > 0) {
			iov->iov_base = static_cast<char *>(iov->iov_base) + done;
			iov->iov_len -= done;
		}
		// Nothing taken, and no error: wait rather than spin.
		if (n == 0 && count > 0)
			wait_writable();
	}
}

void console_write(const char *bytes, size_t count)
{
	struct iovec iov = { const_cast<char *>(bytes), count };

	write_all(&iov, 1);
}

void console_text(const char *text)
{
	console_write(text, strlen(text));
}

void console_line(const char *text)
{
	// One write for the line and its end, as a line-buffered stream makes.
	struct iovec iov[2] = { { const_cast<char *>(text), strlen(text) },
	    { const_cast<char *>("\n"), 1 } };

	write_all(iov, 2);
}
