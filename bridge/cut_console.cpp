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
	int pipe;		// its output, until that tells its answer; or -1
	int output_ended;	// its output was read to its end
	struct ConsoleScan seen;	// what it wrote, shown or dropped
	char command[CLI_TEXT_SIZE];
} cut = { -1, -1, 0, {}, "" };

static void close_if_open(int *fd)
{
	if (*fd != -1)
		close(*fd);
	*fd = -1;
}

// True once the console's fate is known: its output ended, or its answer
// can be judged.
static int fate_known(void)
{
	return cut.output_ended || console_scan_judged(&cut.seen);
}

// Reads and drops what the cut console wrote; the pipe is closed once that
// tells its answer, or at its end. True when more may come now.
static int drop_cut_output(void)
{
	char bytes[256];
	ssize_t n = read(cut.pipe, bytes, sizeof(bytes));

	if (n == -1 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK))
		return 0;
	for (ssize_t i = 0; i < n; i++)
		console_scan_byte(&cut.seen, bytes[i]);
	if (n <= 0) {
		console_scan_end(&cut.seen);
		cut.output_ended = 1;
	}
	if (fate_known())
		close_if_open(&cut.pipe);
	return n > 0;
}

// The console has ended: what it wrote before is all in its pipe.
static void drain_cut_output(void)
{
	while (cut.pipe != -1 && drop_cut_output()) {
		// until its end, or a writer that outlived it holds the pipe
	}
}

// One look, without waiting, at the cut console: true when it has ended or
// its fate is known. The menu may have been stopped across the bound, and
// the console have answered meanwhile.
static int cut_console_settled(void)
{
	struct pollfd p[2] = { { cut.pidfd, POLLIN, 0 }, { cut.pipe, POLLIN, 0 } };
	int n;

	while ((n = poll(p, 2, 0)) == -1 && errno == EINTR) {
		// look again
	}
	if (n > 0 && p[0].revents != 0) {
		drain_cut_output();
		return 1;
	}
	if (n > 0 && p[1].revents != 0)
		drop_cut_output();
	return fate_known();
}

// Waits up to LINGER_MS for the cut console to end, reading what it writes
// until that tells its answer. True when the bound ran out before its fate
// was known.
static int wait_for_cut_console(void)
{
	int64_t end = monotonic_ms() + LINGER_MS;

	for (;;) {
		struct pollfd p[2] = { { cut.pidfd, POLLIN, 0 }, { cut.pipe, POLLIN, 0 } };
		int64_t left = end - monotonic_ms();
		int n;

		if (cut.pidfd == -1 && cut.pipe == -1)
			return !fate_known();
		if (left <= 0)
			return !fate_known() && !cut_console_settled();
		// poll passes over a negative descriptor; left is at most
		// LINGER_MS, so it fits poll's int.
		n = poll(p, 2, (int)left);
		if (n == -1 && errno != EINTR)
			return !fate_known();
		if (n <= 0)
			continue;	// a signal, in practice SIGCHLD, or the bound
		if (p[0].revents != 0) {
			// it has ended
			drain_cut_output();
			return 0;
		}
		if (p[1].revents != 0)
			drop_cut_output();
	}
}

// Waits for the cut console, if any, and lets it go; when a next command
// follows, says so if that may reach the server first. Returns 1 when the
// console's fate is known, with what it wrote in seen when not NULL; 0
// when the bound ran out first; -1 when no console was held.
static int let_cut_console_go(int next_follows, struct ConsoleScan *seen)
{
	int saved = errno, known;

	if (cut.pidfd == -1 && cut.pipe == -1 && cut.command[0] == '\0')
		return -1;
	known = !wait_for_cut_console();
	if (!known && !cut.seen.answered && next_follows) {
		char shown[EXCERPT_BUF_SIZE];

		excerpt_reply(cut.command, (int)strlen(cut.command), shown);
		console_error("Warning: \"%s\" is still running; the next command "
		    "may reach the server first\n", shown);
	}
	if (seen != NULL)
		*seen = cut.seen;
	close_if_open(&cut.pidfd);
	close_if_open(&cut.pipe);
	cut.command[0] = '\0';
	errno = saved;
	return known;
}

void cut_console_before_command(void)
{
	let_cut_console_go(1, NULL);
}

void cut_console_at_end(void)
{
	let_cut_console_go(0, NULL);
}

int cut_console_verdict(struct ConsoleScan *seen)
{
	return let_cut_console_go(1, seen);
}

void cut_console_hold(pid_t child, const char *command, int fd,
    const struct ConsoleScan *seen)
{
	int saved = errno;

	let_cut_console_go(1, NULL);
	// One that has ended and been collected already needs no wait.
	cut.pidfd = (int)syscall(SYS_pidfd_open, child, 0);
	cut.seen = *seen;
	cut.output_ended = 0;
	cut.pipe = fd;
	snprintf(cut.command, sizeof(cut.command), "%s", command);
	if (cut.pidfd == -1 && errno == ESRCH)
		drain_cut_output();
	// Once its answer is told, the server has the command: as before,
	// the console dies at its next write.
	if (fate_known())
		close_if_open(&cut.pipe);
	errno = saved;
}
