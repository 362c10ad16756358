// The reply reader and the output relay: select() waits of 100 ms, one byte per read.
#include "cli_reply.h"

#include "cli_launch.h"
#include "sys_message.h"

#include <errno.h>
#include <stdio.h>
#include <sys/select.h>
#include <unistd.h>

enum { POLL_USEC = 100000 };

// One wait for reading on fd_a and, when not -1, fd_b. Returns the ready
// count, 0 for "wait again" (timeout or signal), -1 when waiting failed.
static int wait_readable(int fd_a, int fd_b, fd_set *ready)
{
	struct timeval timeout;
	int maxfd, n;

	// A descriptor beyond the set's size would corrupt the stack.
	if (fd_a >= FD_SETSIZE || fd_b >= FD_SETSIZE) {
		errno = EBADF;
		return -1;
	}
	FD_ZERO(ready);
	FD_SET(fd_a, ready);
	if (fd_b >= 0)
		FD_SET(fd_b, ready);
	maxfd = fd_a > fd_b ? fd_a : fd_b;
	timeout.tv_sec = 0;
	timeout.tv_usec = POLL_USEC;
	n = select(maxfd + 1, ready, NULL, NULL, &timeout);
	if (n == -1 && (errno == EINTR || errno == EAGAIN))
		return 0;
	return n;
}

// True for the errors after which a read is simply tried again.
static int read_again(void)
{
	return errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK;
}

int read_reply_line(int fd, char buf[REPLY_BUF_SIZE])
{
	fd_set ready;
	ssize_t n;
	int count = 0;
	char c;

	for (;;) {
		int w = wait_readable(fd, -1, &ready);

		if (w == -1) {
			count = 0;
			break;
		}
		if (w == 0 || !FD_ISSET(fd, &ready))
			continue;
		n = read(fd, &c, 1);
		if (n == -1 && read_again())
			continue;
		if (n != 1 || c == '\n')
			break;
		buf[count++] = c;
		if (count == REPLY_MAX)
			break;
	}
	buf[count] = '\0';
	return count;
}

// Closes fd and returns result, keeping errno for the caller's message.
static int close_and_return(int fd, int result)
{
	int saved = errno;

	close(fd);
	errno = saved;
	return result;
}

int relay_cli_command(const char *command)
{
	char discard[REPLY_BUF_SIZE];
	fd_set ready;
	ssize_t n;
	int fd;
	char c;

	if ((fd = run_cli_command(command)) == -1) {
		sys_message("Error getting response from Asterisk");
		return -1;
	}
	for (;;) {
		int w = wait_readable(STDIN_FILENO, fd, &ready);
		if (w == -1) {
			sys_message("Error processing response from Asterisk");
			return close_and_return(fd, -1);
		}
		if (w == 0)
			continue;
		// A waiting line wins over waiting output: Enter cuts the relay short.
		if (FD_ISSET(STDIN_FILENO, &ready)) {
			read_reply_line(STDIN_FILENO, discard);
			return close_and_return(fd, 0);
		}
		if (!FD_ISSET(fd, &ready))
			continue;
		n = read(fd, &c, 1);
		if (n == -1 && read_again())
			continue;
		if (n != 1)
			return close_and_return(fd, 0);
		putc(c, stdout);
		fflush(stdout);
	}
}
