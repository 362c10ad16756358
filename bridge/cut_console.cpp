// The cut console: one record of the child whose showing Enter cut short,
// its pipe, what it wrote and its command, and the bounded wait for it.
#include "cut_console.h"

#include "cli_commands.h"
#include "clock.h"
#include "console_output.h"
#include "escape.h"

#include <errno.h>
#include <poll.h>
#include <stdio.h>
#include <string.h>
#include <sys/syscall.h>
#include <unistd.h>

// The console of a showing cut short by Enter, until it has ended or the
// next command's wait for it is over: the one record of it.
static struct CutConsole {
	int pidfd;		// the child; -1 when none, or it was collected
	int pipe;		// its output, while it may all be warnings; or -1
	struct ConsoleScan seen;	// what it wrote, shown or dropped
	char command[CLI_TEXT_SIZE];
} cut = { -1, -1, {}, "" };

static void close_if_open(int *fd)
{
	if (*fd != -1)
		close(*fd);
	*fd = -1;
}

// Reads and drops what the cut console wrote; the pipe is closed once
// that is more than start-up warnings, or at its end.
static void drop_cut_output(void)
{
	char bytes[256];
	ssize_t n = read(cut.pipe, bytes, sizeof(bytes));

	if (n == -1 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK))
		return;
	for (ssize_t i = 0; i < n; i++)
		console_scan_byte(&cut.seen, bytes[i]);
	if (n <= 0 || cut.seen.answered)
		close_if_open(&cut.pipe);
}

// One look, without waiting, at the cut console: true when it has ended or
// written more than warnings. The menu may have been stopped across the
// bound, and the console have answered meanwhile.
static int cut_console_settled(void)
{
	struct pollfd p[2] = { { cut.pidfd, POLLIN, 0 }, { cut.pipe, POLLIN, 0 } };
	int n;

	while ((n = poll(p, 2, 0)) == -1 && errno == EINTR) {
		// look again
	}
	if (n <= 0)
		return 0;
	if (p[0].revents != 0)
		return 1;
	if (p[1].revents != 0)
		drop_cut_output();
	return cut.seen.answered;
}

// Waits up to LINGER_MS for the cut console to end. True when the bound ran
// out before the console wrote anything but warnings: its command may not
// have reached the server yet.
static int wait_for_cut_console(void)
{
	int64_t end = monotonic_ms() + LINGER_MS;

	for (;;) {
		struct pollfd p[2] = { { cut.pidfd, POLLIN, 0 }, { cut.pipe, POLLIN, 0 } };
		int64_t left = end - monotonic_ms();
		int n;

		if (cut.pidfd == -1 && cut.pipe == -1)
			return 0;
		if (left <= 0)
			return !cut.seen.answered && !cut_console_settled();
		// poll passes over a negative descriptor; left is at most
		// LINGER_MS, so it fits poll's int.
		n = poll(p, 2, (int)left);
		if (n == -1 && errno != EINTR)
			return 0;
		if (n <= 0)
			continue;	// a signal, in practice SIGCHLD, or the bound
		if (p[0].revents != 0)
			return 0;	// it has ended
		if (p[1].revents != 0)
			drop_cut_output();
	}
}

// Waits for the cut console, if any, and lets it go; when a next command
// follows, says so if that may reach the server first.
static void let_cut_console_go(int next_follows)
{
	int saved = errno;

	if (cut.pidfd == -1 && cut.pipe == -1)
		return;
	if (wait_for_cut_console() && next_follows) {
		char shown[EXCERPT_BUF_SIZE];

		excerpt_reply(cut.command, (int)strlen(cut.command), shown);
		console_error("Warning: \"%s\" is still running; the next command "
		    "may reach the server first\n", shown);
	}
	close_if_open(&cut.pidfd);
	close_if_open(&cut.pipe);
	errno = saved;
}

void cut_console_before_command(void)
{
	let_cut_console_go(1);
}

void cut_console_at_end(void)
{
	let_cut_console_go(0);
}

void cut_console_hold(pid_t child, const char *command, int fd,
    const struct ConsoleScan *seen)
{
	int saved = errno;

	let_cut_console_go(1);
	// One that has ended and been collected already needs no wait.
	cut.pidfd = (int)syscall(SYS_pidfd_open, child, 0);
	cut.seen = *seen;
	snprintf(cut.command, sizeof(cut.command), "%s", command);
	// Output past the warnings means the server has the command: as before,
	// the console dies at its next write.
	if ((cut.pidfd == -1 && errno == ESRCH) || seen->answered)
		close(fd);
	else
		cut.pipe = fd;
	errno = saved;
}
