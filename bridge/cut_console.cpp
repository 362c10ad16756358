// The cut console: the record of the console whose showing Enter cut short,
// held until its fate is known or a bound ran out, and the wait for it.
#include "cut_console.h"

#include "clock.h"
#include "screen.h"
#include "escape.h"
#include "sys_io.h"

#include <errno.h>
#include <poll.h>
#include <stdio.h>
#include <string.h>
#include <sys/syscall.h>
#include <unistd.h>

// The console of a showing cut short by Enter, until the wait for it is
// over; its pipe is open while what it wrote does not tell its answer.
static struct CutConsole {
	int held;		// a console is held
	int pidfd;		// its child; -1 when it was collected already
	struct Console console;
} cut = { 0, -1, {} };

// Reads and drops what the cut console wrote; the pipe is closed once that
// tells its answer, or at its end. True when more may come now.
static int drop_cut_output(void)
{
	char bytes[256];
	long n = read_some(cut.console.pipe, bytes, sizeof(bytes));

	if (n == READ_AGAIN)
		return 0;
	console_took(&cut.console, bytes, n > 0 ? n : 0);
	if (cut.console.fate != CONSOLE_RUNNING)
		console_let_go(&cut.console);
	return n > 0;
}

// The console has ended: what it wrote before is all in its pipe.
static void drain_cut_output(void)
{
	while (cut.console.pipe != -1 && drop_cut_output()) {
		// until its end, or a writer that outlived it holds the pipe
	}
}

// One look, without waiting, at the cut console: true when it has ended or
// its fate is known. The menu may have been stopped across the bound, and
// the console have answered meanwhile.
static int cut_console_settled(void)
{
	struct pollfd p[2] = { { cut.pidfd, POLLIN, 0 }, { cut.console.pipe, POLLIN, 0 } };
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
	return cut.console.fate != CONSOLE_RUNNING;
}

// Waits up to LINGER_MS for the cut console to end, reading what it writes
// until that tells its answer. True when the bound ran out before its fate
// was known.
static int wait_for_cut_console(void)
{
	int64_t end = monotonic_ms() + LINGER_MS;

	for (;;) {
		struct pollfd p[2] = { { cut.pidfd, POLLIN, 0 },
			{ cut.console.pipe, POLLIN, 0 } };
		int64_t left = end - monotonic_ms();
		int n;

		if (cut.pidfd == -1 && cut.console.pipe == -1)
			return cut.console.fate == CONSOLE_RUNNING;
		if (left <= 0)
			return cut.console.fate == CONSOLE_RUNNING && !cut_console_settled();
		// poll passes over a negative descriptor; left is at most
		// LINGER_MS, so it fits poll's int.
		n = poll(p, 2, (int)left);
		if (n == -1 && errno != EINTR)
			return cut.console.fate == CONSOLE_RUNNING;
		if (n <= 0)
			continue;	// a signal, in practice SIGCHLD, or the bound
		if (p[0].revents != 0) {
			// it has ended: what it wrote is all there is
			drain_cut_output();
			if (cut.console.fate == CONSOLE_RUNNING)
				console_took(&cut.console, NULL, 0);
			return 0;
		}
		if (p[1].revents != 0)
			drop_cut_output();
	}
}

// Waits for the cut console, if any, and lets it go; when a next command
// follows, says so if that may reach the server first. Returns 1 when the
// console's fate is known, with its record in seen when not NULL; 0 when
// the bound ran out first; -1 when no console was held.
static int let_cut_console_go(int next_follows, struct Console *seen)
{
	int saved = errno, known;

	if (!cut.held)
		return -1;
	known = !wait_for_cut_console();
	if (!known && !cut.console.seen.answered && next_follows) {
		char shown[EXCERPT_BUF_SIZE];

		excerpt_reply(cut.console.command, (int)strlen(cut.console.command), shown);
		screen_error("Warning: \"%s\" is still running; the next command "
		    "may reach the server first\n", shown);
	}
	close_keep_errno(cut.pidfd);
	cut.pidfd = -1;
	console_let_go(&cut.console);
	cut.held = 0;
	if (seen != NULL)
		*seen = cut.console;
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

int cut_console_verdict(struct Console *console)
{
	return let_cut_console_go(1, console);
}

void cut_console_hold(struct Console *console)
{
	int saved = errno;

	let_cut_console_go(1, NULL);
	cut.console = *console;
	console->pipe = -1;
	cut.held = 1;
	// One that has ended and been collected already needs no wait.
	cut.pidfd = (int)syscall(SYS_pidfd_open, cut.console.pid, 0);
	if (cut.pidfd == -1 && errno == ESRCH)
		drain_cut_output();
	// Once its answer is told, the server has the command: as before,
	// the console dies at its next write.
	if (cut.console.fate != CONSOLE_RUNNING)
		console_let_go(&cut.console);
	errno = saved;
}
