// The reply reader and the output relay: select() waits of 100 ms, one byte per read.
#include "cli_reply.h"

#include "cli_launch.h"
#include "console.h"
#include "operator_input.h"
#include "screen.h"
#include "sys_io.h"
#include "sys_message.h"

#include <errno.h>
#include <stdio.h>
#include <string.h>
#include <sys/select.h>
#include <unistd.h>

enum { POLL_USEC = 100000, DISCARD_SIZE = 256 };

// One wait for reading on fd_a and, when not -1, fd_b, and the held
// consoles, whose output is read meanwhile. Returns the ready count, 0 for
// "wait again" (timeout or signal), -1 when waiting failed.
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
	if ((maxfd = consoles_watch(ready, fd_a > fd_b ? fd_a : fd_b)) == -1)
		return -1;
	timeout.tv_sec = 0;
	timeout.tv_usec = POLL_USEC;
	n = select(maxfd + 1, ready, NULL, NULL, &timeout);
	if (n == -1 && (errno == EINTR || errno == EAGAIN))
		return 0;
	if (n > 0)
		consoles_tend(ready);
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

int read_output_byte(int fd, char *c)
{
	fd_set ready;

	for (;;) {
		int w = wait_readable(fd, -1, &ready);
		long n;

		if (w == -1)
			return -1;
		if (w == 0 || !FD_ISSET(fd, &ready))
			continue;
		if ((n = read_some(fd, c, 1)) != READ_AGAIN)
			return (int)n;
	}
}

// After REPLY_MAX characters: how the line ended. The bytes read to tell
// are dropped; past is the first of them.
static enum LineEnd line_went_on(int fd, char *past)
{
	char next;

	if (read_output_byte(fd, past) != 1)
		return LINE_END_OUTPUT;
	if (*past == '\n')
		return LINE_END_FEED;
	// A CR before the line feed is part of the line end.
	if (*past == '\r' && read_output_byte(fd, &next) == 1 && next == '\n')
		return LINE_END_CR_LF;
	return LINE_END_CUT;
}

// Reads bytes into buf up to a line feed, the end of output or REPLY_MAX
// of them: their count, and in *last what the last read gave (1 a byte).
static int read_line_bytes(int fd, char buf[REPLY_BUF_SIZE], int *last)
{
	int count = 0;
	char c;

	for (;;) {
		*last = read_output_byte(fd, &c);
		if (*last != 1 || c == '\n')
			break;
		buf[count++] = c;
		if (count == REPLY_MAX)
			break;
	}
	buf[count] = '\0';
	return count;
}

int read_reply_line(int fd, char buf[REPLY_BUF_SIZE])
{
	int last, count = read_line_bytes(fd, buf, &last);

	return last == -1 && count == 0 ? -1 : count;
}

int read_reply_line_ended(int fd, char buf[REPLY_BUF_SIZE], enum LineEnd *end,
    char *past)
{
	int last, count = read_line_bytes(fd, buf, &last);
	char after = '\0';

	*end = last == 1 ? LINE_END_FEED : LINE_END_OUTPUT;
	if (count == REPLY_MAX && last == 1)
		*end = line_went_on(fd, &after);
	if (*end == LINE_END_CUT)
		*past = after;
	return last == -1 && count == 0 ? -1 : count;
}

// Reads, without waiting, what the console has written already: a showing
// cut short as its answer came is judged from it at once.
static void take_what_is_there(struct Console *console)
{
	char bytes[DISCARD_SIZE];
	long n;

	while (console->fate == CONSOLE_RUNNING &&
	    (n = read_some(console->pipe, bytes, sizeof(bytes))) != READ_AGAIN) {
		console_took(console, bytes, n > 0 ? n : 0);
		if (n <= 0)
			break;
	}
}

// Shows the console's output until it ends or a line arrives on standard
// input; 0 then, -1 when a wait failed (told).
static int show_output(struct Console *console)
{
	char discard[DISCARD_SIZE];
	fd_set ready;
	long n;
	char c;

	for (;;) {
		int w = wait_readable(STDIN_FILENO, console->pipe, &ready);

		if (w == -1) {
			report_wait_failure("Error processing response from Asterisk",
			    console->pipe);
			return -1;
		}
		if (w == 0)
			continue;
		// A waiting line wins over waiting output: Enter cuts the relay
		// short, and the whole line goes, however long.
		if (FD_ISSET(STDIN_FILENO, &ready)) {
			read_cutting_line(discard, sizeof(discard));
			take_what_is_there(console);
			return 0;
		}
		if (!FD_ISSET(console->pipe, &ready))
			continue;
		if ((n = read_some(console->pipe, &c, 1)) == READ_AGAIN)
			continue;
		if (n != 1) {
			console_took(console, NULL, 0);
			return 0;
		}
		screen_write(&c, 1);
		console_took(console, &c, 1);
	}
}

int relay_judged(const char *command, struct Relayed *relayed)
{
	struct Console *console;
	int watched = relayed != NULL;

	// No command overtakes a held one that may not have sent its own.
	consoles_wait_before_command();
	console = console_new(command);
	if (start_console(console) == -1) {
		console_release(console);
		sys_message("Error getting response from Asterisk");
		return -1;
	}
	if (show_output(console) == -1) {
		console_release(console);
		return -1;
	}
	if (console->fate == CONSOLE_RUNNING) {
		// Its showing is over, not its console: heard out from here on.
		if (relayed != NULL) {
			relayed->ticket = console->ticket;
			relayed->stamp = console->ticket;
			relayed->heard = DRIVER_UNKNOWN;
		}
		console_hold(console, watched);
		return 0;
	}
	struct Relayed verdict = console_finish(console);
	if (relayed != NULL)
		*relayed = verdict;
	return 0;
}

int relay_cli_command(const char *command)
{
	return relay_judged(command, NULL);
}
