// The reply reader and the output relay: select() waits of 100 ms, one byte per read.
#include "cli_reply.h"

#include "cli_launch.h"
#include "screen.h"
#include "console_words.h"
#include "cut_console.h"
#include "escape.h"
#include "operator_input.h"
#include "sys_io.h"
#include "sys_message.h"

#include <errno.h>
#include <stdio.h>
#include <string.h>
#include <sys/select.h>
#include <unistd.h>

enum { POLL_USEC = 100000, DISCARD_SIZE = 256 };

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

void report_wait_failure(const char *text, int fd)
{
	int saved = errno;

	if (fd >= FD_SETSIZE)
		screen_error("%s: descriptor %d is past the %d that select() "
		    "can watch (too many open descriptors)\n", text, fd, FD_SETSIZE);
	else
		sys_message(text);
	errno = saved;
}

// Waits for and reads one byte: 1, 0 at end of output, -1 on a failure.
static int read_one(int fd, char *c)
{
	fd_set ready;

	for (;;) {
		int w = wait_readable(fd, -1, &ready);
		long n;

		if (w == -1)
			return -1;
		if (w == 0 || !FD_ISSET(fd, &ready))
			continue;
		n = read_some(fd, c, 1);
		if (n == READ_AGAIN)
			continue;
		return (int)n;
	}
}

// After REPLY_MAX characters: how the line ended. The bytes read to tell
// are dropped; past is the first of them.
static enum LineEnd line_went_on(int fd, char *past)
{
	char next;

	if (read_one(fd, past) != 1)
		return LINE_END_OUTPUT;
	if (*past == '\n')
		return LINE_END_FEED;
	// A CR before the line feed is part of the line end.
	if (*past == '\r' && read_one(fd, &next) == 1 && next == '\n')
		return LINE_END_CR_LF;
	return LINE_END_CUT;
}

int read_reply_line(int fd, char buf[REPLY_BUF_SIZE], enum LineEnd *end,
    char *past)
{
	int count = 0, r;
	char c, after = '\0';

	while ((r = read_one(fd, &c)) == 1 && c != '\n') {
		buf[count++] = c;
		if (count == REPLY_MAX)
			break;
	}
	buf[count] = '\0';
	if (end != NULL) {
		*end = r == 1 ? LINE_END_FEED : LINE_END_OUTPUT;
		// Without end, what follows a full line stays unread.
		if (count == REPLY_MAX)
			*end = line_went_on(fd, &after);
		if (*end == LINE_END_CUT && past != NULL)
			*past = after;
	}
	return r == -1 && count == 0 ? -1 : count;
}

int relay_cli_command(const char *command, struct Console *seen)
{
	char discard[DISCARD_SIZE];
	struct Console mine;
	fd_set ready;
	long n;
	char c;

	if (seen == NULL)
		seen = &mine;
	if (start_console(seen, command) == -1) {
		sys_message("Error getting response from Asterisk");
		return -1;
	}
	for (;;) {
		int w = wait_readable(STDIN_FILENO, seen->pipe, &ready);
		if (w == -1) {
			report_wait_failure("Error processing response from Asterisk",
			    seen->pipe);
			console_let_go(seen);
			return -1;
		}
		if (w == 0)
			continue;
		// A waiting line wins over waiting output: Enter cuts the relay
		// short, and the whole line goes, however long.
		if (FD_ISSET(STDIN_FILENO, &ready)) {
			read_cutting_line(discard, sizeof(discard));
			seen->cut_short = 1;
			cut_console_hold(seen);
			return 0;
		}
		if (!FD_ISSET(seen->pipe, &ready))
			continue;
		n = read_some(seen->pipe, &c, 1);
		if (n == READ_AGAIN)
			continue;
		if (n != 1)
			break;
		screen_write(&c, 1);
		console_took(seen, &c, 1);
	}
	// Every relayed command prints something past the console's start-up
	// warnings: nothing more means it never got through, as a console the
	// server refused writes only those, and the operator must not take it
	// for done.
	console_took(seen, NULL, 0);
	if (seen->fate == CONSOLE_SILENT)
		report_printed_nothing(command);
	console_let_go(seen);
	return 0;
}

void report_printed_nothing(const char *command)
{
	char shown[EXCERPT_BUF_SIZE];

	excerpt_reply(command, (int)strlen(command), shown);
	screen_error("Error: Asterisk printed nothing for \"%s\"\n", shown);
}
