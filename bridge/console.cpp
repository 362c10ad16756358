// The records of the remote consoles, and the held ones heard out: a
// console whose showing ended before it answered may not have sent its
// command yet, and a closed pipe would kill it at its next write.
#include "console.h"

#include "clock.h"
#include "escape.h"
#include "screen.h"
#include "sys_io.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdio.h>
#include <string.h>
#include <unistd.h>

enum {
	TICK_MS = 100,		// one wait of select(), as the relay's
	// A step of a bounded wait counts at most this: one longer was the
	// menu stopped, or not running, and that time is not the console's.
	STEP_MAX_MS = 2 * TICK_MS,
	// How long the process that hears out consoles at the end gives
	// them: the console itself gives up after a minute of silence.
	HAND_OVER_MS = 120000,
	DRAIN_SIZE = 256
};

static struct Console table[CONSOLES_MAX];
static long started;		// consoles numbered so far

// Verdicts of watched held consoles, not yet asked for, oldest first.
static struct Relayed settled[CONSOLES_MAX];
static int settled_count;

void console_init(struct Console *console, const char *command)
{
	console->pid = -1;
	console->pipe = -1;
	console->pidfd = -1;
	console->ticket = 0;
	snprintf(console->command, sizeof(console->command), "%s", command);
	console_scan_init(&console->seen);
	console->output_ended = 0;
	console->fate = CONSOLE_RUNNING;
	console->in_table = 0;
	console->held = 0;
	console->watched = 0;
	console->orders = 0;
	console->overtaken_told = 0;
}

struct Console *console_new(const char *command)
{
	for (int pass = 0; pass < 2; pass++) {
		for (struct Console &c : table) {
			if (c.in_table)
				continue;
			console_init(&c, command);
			c.in_table = 1;
			c.ticket = ++started;
			return &c;
		}
		// Every slot holds a console still in doubt.
		consoles_hand_over();
	}
	// Not reached: the hand-over frees every held slot, and only held
	// records outlive the call that took them.
	return NULL;
}

void console_took(struct Console *console, const char *bytes, long count)
{
	for (long i = 0; i < count; i++)
		console_scan_byte(&console->seen, bytes[i]);
	if (count == 0) {
		console_scan_end(&console->seen);
		console->output_ended = 1;
	}
	if (console_scan_judged(&console->seen) || console->output_ended) {
		if (console->seen.complained != -1)
			console->fate = CONSOLE_COMPLAINED;
		else if (console->seen.answered)
			console->fate = CONSOLE_ANSWERED;
		else
			console->fate = CONSOLE_SILENT;
	}
}

void console_let_go(struct Console *console)
{
	close_keep_errno(console->pipe);
	close_keep_errno(console->pidfd);
	console->pipe = -1;
	console->pidfd = -1;
}

// What the console's command text looks like on one safe line.
static void shown_command(const struct Console *console, char shown[EXCERPT_BUF_SIZE])
{
	excerpt_reply(console->command, (int)strlen(console->command), shown);
}

static enum DriverHeard heard_of(enum ConsoleFate fate)
{
	switch (fate) {
	case CONSOLE_ANSWERED:
		return DRIVER_HEARD;
	case CONSOLE_SILENT:
		return DRIVER_SILENT;
	case CONSOLE_COMPLAINED:
		return DRIVER_COMPLAINED;
	case CONSOLE_RUNNING:
		break;
	}
	return DRIVER_UNKNOWN;
}

// Every command that never got through is told, seen or not: a script
// has only standard error to learn it from.
static void tell_lost(const struct Console *console)
{
	char shown[EXCERPT_BUF_SIZE], said[EXCERPT_BUF_SIZE];

	if (console->fate == CONSOLE_SILENT) {
		shown_command(console, shown);
		screen_error("Error: Asterisk printed nothing for \"%s\"\n", shown);
	} else if (console->fate == CONSOLE_COMPLAINED) {
		shown_command(console, shown);
		excerpt_reply(console->seen.line, console->seen.len, said);
		screen_error("Error: \"%s\" did not reach the driver: Asterisk "
		    "said \"%s\"\n", shown, said);
	}
}

void console_release(struct Console *console)
{
	console_let_go(console);
	console->in_table = 0;
	console->held = 0;
}

struct Relayed console_finish(struct Console *console)
{
	struct Relayed verdict = { console->ticket, started, heard_of(console->fate) };
	int saved = errno;

	console_let_go(console);
	tell_lost(console);
	if (console->held && console->watched) {
		if (settled_count == CONSOLES_MAX) {
			// Never so many at once; the oldest is then in doubt.
			memmove(settled, settled + 1, sizeof(settled) - sizeof(settled[0]));
			settled_count--;
		}
		settled[settled_count++] = verdict;
	}
	console->in_table = 0;
	console->held = 0;
	errno = saved;
	return verdict;
}

void console_hold(struct Console *console, int watched)
{
	console->held = 1;
	console->watched = watched;
	console->orders = 1;
}

int consoles_next_settled(struct Relayed *verdict)
{
	if (settled_count == 0)
		return 0;
	*verdict = settled[0];
	memmove(settled, settled + 1, sizeof(settled) - sizeof(settled[0]));
	settled_count--;
	return 1;
}

int consoles_watch(fd_set *set, int maxfd)
{
	for (const struct Console &c : table) {
		if (!c.held)
			continue;
		const int fds[2] = { c.pipe, c.pidfd };

		for (int fd : fds) {
			if (fd == -1)
				continue;
			// A descriptor beyond the set would be written past it.
			if (fd >= FD_SETSIZE) {
				errno = EBADF;
				return -1;
			}
			FD_SET(fd, set);
			if (fd > maxfd)
				maxfd = fd;
		}
	}
	return maxfd;
}

// Reads what a held console wrote, a part at a time; true when more may
// come now.
static int drain_some(struct Console *console)
{
	char bytes[DRAIN_SIZE];
	long n = read_some(console->pipe, bytes, sizeof(bytes));

	if (n == READ_AGAIN)
		return 0;
	console_took(console, bytes, n > 0 ? n : 0);
	return n > 0 && console->fate == CONSOLE_RUNNING;
}

// Reads what a held console wrote: its pipe is ready, or its pidfd says
// it has ended; once its fate is known it is finished.
static void tend(struct Console *c, int pipe_ready, int ended)
{
	if (ended) {
		// What it wrote is all in its pipe, unless a writer that
		// outlived it holds the pipe still.
		while (drain_some(c)) {
			// to the end of what is there
		}
		if (c->fate == CONSOLE_RUNNING)
			console_took(c, NULL, 0);
	} else if (pipe_ready) {
		drain_some(c);
	}
	if (c->fate != CONSOLE_RUNNING)
		console_finish(c);
}

void consoles_tend(const fd_set *ready)
{
	for (struct Console &c : table)
		if (c.held)
			tend(&c, c.pipe != -1 && FD_ISSET(c.pipe, ready),
			    c.pidfd != -1 && FD_ISSET(c.pidfd, ready));
}

// Whether a held console is such.
static int held_such(int (*such)(const struct Console *c))
{
	for (int i = 0; i < CONSOLES_MAX; i++)
		if (table[i].held && such(&table[i]))
			return 1;
	return 0;
}

// One that may not have sent its command yet, for a command that must come
// after it.
static int orders(const struct Console *c)
{
	return c->orders;
}

static int held_in_doubt(void)
{
	return held_such(orders);
}

// One wait of up to TICK_MS for the held consoles, then what they wrote
// read; -1 when the wait failed. poll(), unlike the relay's select(), has
// no limit on the descriptors' numbers.
static int tend_once(void)
{
	// Two for each held console: its pipe, then its pidfd.
	struct pollfd p[2 * CONSOLES_MAX];
	struct Console *of[CONSOLES_MAX];
	nfds_t count = 0, held = 0;
	int n;

	for (struct Console &c : table) {
		if (!c.held)
			continue;
		p[count++] = { c.pipe, POLLIN, 0 };
		p[count++] = { c.pidfd, POLLIN, 0 };
		of[held++] = &c;
	}
	// poll passes over a negative descriptor.
	n = poll(p, count, TICK_MS);
	if (n == -1)
		return errno == EINTR ? 0 : -1;
	for (nfds_t i = 0; n > 0 && i < held; i++)
		if (of[i]->held)
			tend(of[i], p[i * 2].revents != 0, p[i * 2 + 1].revents != 0);
	return 0;
}

// Waits while wanted() holds, for at most bound_ms of the menu's own
// running time: each step counts at most STEP_MAX_MS, so the time the menu
// spent stopped is not counted. True when wanted() still holds.
static int wait_while(int (*wanted)(void), int64_t bound_ms)
{
	int64_t used = 0, last = monotonic_ms();

	while (wanted()) {
		int64_t now, step;

		if (used >= bound_ms || tend_once() == -1)
			return 1;
		now = monotonic_ms();
		step = now - last;
		last = now;
		used += step < 0 ? 0 : step > (int64_t)STEP_MAX_MS ? (int64_t)STEP_MAX_MS : step;
	}
	return 0;
}

void consoles_wait_before_command(void)
{
	int saved = errno;

	if (!wait_while(held_in_doubt, LINGER_MS)) {
		errno = saved;
		return;
	}
	for (struct Console &c : table) {
		char shown[EXCERPT_BUF_SIZE];

		if (!c.held || !c.orders || c.overtaken_told)
			continue;
		// Told once; it is still heard out, but no longer waited for.
		c.overtaken_told = 1;
		c.orders = 0;
		shown_command(&c, shown);
		screen_error("Warning: \"%s\" is still running; the next command "
		    "may reach the server first\n", shown);
	}
	errno = saved;
}

static int watched(const struct Console *c)
{
	return c->watched;
}

static int watched_in_doubt(void)
{
	return held_such(watched);
}

void consoles_wait_for_watched(void)
{
	int saved = errno;

	wait_while(watched_in_doubt, LINGER_MS);
	errno = saved;
}

static int any(const struct Console *)
{
	return 1;
}

static int any_held(void)
{
	return held_such(any);
}

// Closes the descriptors from from to to, both included.
static void close_between(unsigned from, unsigned to)
{
	long max = sysconf(_SC_OPEN_MAX);

	if (close_range(from, to, 0) == 0)
		return;
	// A kernel without it: one by one, up to the limit.
	for (long fd = (long)from; fd < max && (unsigned long)fd <= to; fd++)
		close_keep_errno((int)fd);
}

// Closes every descriptor above 2 but the held consoles': the process that
// hears them out keeps nothing else of the menu's, a terminal least of all.
static void keep_only_held(void)
{
	int keep[2 * CONSOLES_MAX], count = 0, from = 3;

	for (const struct Console &c : table) {
		const int fds[2] = { c.pipe, c.pidfd };

		for (int fd : fds)
			if (c.held && fd != -1)
				keep[count++] = fd;
	}
	// In order, so that the gaps between them can be closed.
	for (int i = 1; i < count; i++)
		for (int j = i; j > 0 && keep[j - 1] > keep[j]; j--) {
			int t = keep[j];

			keep[j] = keep[j - 1];
			keep[j - 1] = t;
		}
	for (int i = 0; i < count; i++) {
		if (keep[i] > from)
			close_between((unsigned)from, (unsigned)keep[i] - 1);
		from = keep[i] + 1;
	}
	close_between((unsigned)from, ~0U);
}

// The hearing out, in a process of its own: without the terminal, in a
// session of its own, so that nothing of it reaches the operator.
[[noreturn]] static void hear_out(void)
{
	int null_fd = open("/dev/null", O_RDWR);

	if (null_fd != -1) {
		for (int fd = 0; fd <= 2; fd++)
			if (fd != null_fd)
				dup2(null_fd, fd);
		if (null_fd > 2)
			close_keep_errno(null_fd);
	}
	setsid();
	keep_only_held();
	wait_while(any_held, HAND_OVER_MS);
	_exit(0);
}

// The terminal's signals for the menu's group, which the new process is in
// until it has left the session: the hang-up as a menu heading its session
// ends, and ^C or ^\ as it does.
static const int terminal_signals[] = { SIGHUP, SIGINT, SIGQUIT };

void consoles_hand_over(void)
{
	struct sigaction ignore, before[sizeof(terminal_signals) / sizeof(terminal_signals[0])];
	int saved = errno, i = 0;
	pid_t pid;

	if (!any_held())
		return;
	memset(&ignore, 0, sizeof(ignore));
	ignore.sa_handler = SIG_IGN;
	sigemptyset(&ignore.sa_mask);
	for (int sig : terminal_signals)
		sigaction(sig, &ignore, &before[i++]);
	pid = fork();
	i = 0;
	if (pid != 0)
		for (int sig : terminal_signals)
			sigaction(sig, &before[i++], NULL);
	switch (pid) {
	case -1:
		// Nothing to hand them to: heard out here, bounded, as before a
		// command, and then let go.
		consoles_wait_before_command();
		break;
	case 0:
		hear_out();
	default:
		break;
	}
	for (struct Console &c : table) {
		if (!c.held)
			continue;
		console_let_go(&c);
		c.held = 0;
		c.in_table = 0;
	}
	errno = saved;
}
