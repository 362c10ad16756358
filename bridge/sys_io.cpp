// The bridge's descriptor calls: close, read and write, each with one rule.
#include "sys_io.h"

#include <errno.h>
#include <poll.h>
#include <unistd.h>

void close_keep_errno(int fd)
{
	int saved = errno;

	if (fd != -1)
		close(fd);
	errno = saved;
}

long read_some(int fd, char *buf, size_t size)
{
	ssize_t n = read(fd, buf, size);

	if (n == -1 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK))
		return READ_AGAIN;
	return (long)n;
}

// Sleeps until fd takes bytes again; -1 when poll fails. The descriptor's
// flags are shared with the shell, so its non-blocking mode is left as found.
static int wait_writable(int fd)
{
	struct pollfd p = { fd, POLLOUT, 0 };

	// An error or hang-up shows in the next write, which says why.
	return poll(&p, 1, -1) == -1 && errno != EINTR ? -1 : 0;
}

int write_whole(int fd, struct iovec *iov, int count)
{
	while (count > 0) {
		ssize_t n = writev(fd, iov, count);
		size_t done;

		if (n == -1) {
			if (errno == EAGAIN || errno == EWOULDBLOCK) {
				if (wait_writable(fd) == -1)
					return -1;
			} else if (errno != EINTR) {
				return -1;
			}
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
		if (n == 0 && count > 0 && wait_writable(fd) == -1)
			return -1;
	}
	return 0;
}
