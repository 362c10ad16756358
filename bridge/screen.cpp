// The program's one writer of standard output and standard error: whole
// writes that wait for a terminal that is not ready, and the end of the run
// when the screen fails.
#include "screen.h"

#include "cli_commands.h"
#include "escape.h"
#include "exit_status.h"
#include "sys_io.h"

#include <errno.h>
#include <signal.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/uio.h>
#include <unistd.h>

// Caught rather than ignored: exec puts a caught signal back at its
// default, so no child has to, while an ignored one stays ignored.
static void let_write_fail(int signo)
{
	(void)signo;
}

int screen_init(void)
{
	struct sigaction sa;

	// Left at their defaults, a reader that is gone or a file at its size
	// limit would kill the program at its next write, with no word of why.
	// Caught, the write still fails with EPIPE or EFBIG and is told. With
	// SA_RESTART, as for SIGCHLD, one sent from outside cuts no read short;
	// the waits in poll() and select() see EINTR and wait again.
	memset(&sa, 0, sizeof(sa));
	sa.sa_handler = let_write_fail;
	sigemptyset(&sa.sa_mask);
	sa.sa_flags = SA_RESTART;
	if (sigaction(SIGPIPE, &sa, NULL) == -1 || sigaction(SIGXFSZ, &sa, NULL) == -1)
		return -1;
	return 0;
}

// Told with screen_error itself, as sys_message would tell it: the
// system-error messages are built on this file, never the other way round.
[[noreturn]] static void output_failed(void)
{
	screen_error("Error: cannot write to standard output: %s\n", strerror(errno));
	// No console is held here: the relay judges a cut one, and lets it
	// go, before anything more is written.
	exit(EXIT_SCREEN_FAILED);
}

static void write_output(struct iovec *iov, int count)
{
	if (write_whole(STDOUT_FILENO, iov, count) == -1)
		output_failed();
}

void screen_write(const char *bytes, size_t count)
{
	struct iovec iov = { const_cast<char *>(bytes), count };

	write_output(&iov, 1);
}

void screen_text(const char *text)
{
	screen_write(text, strlen(text));
}

void screen_line(const char *text)
{
	// One write for the line and its end, as a line-buffered stream makes.
	struct iovec iov[2] = { { const_cast<char *>(text), strlen(text) },
	    { const_cast<char *>("\n"), 1 } };

	write_output(iov, 2);
}

// The longest messages quote a command as sent, or an escaped excerpt of a
// reply or command, and may end in a system error's description.
enum { MESSAGE_SIZE = 1024 };
static_assert(MESSAGE_SIZE >= CLI_TEXT_SIZE + 256 &&
    MESSAGE_SIZE >= EXCERPT_BUF_SIZE + 256, "a message buffer holds the longest quoted text and its words");

void screen_error(const char *format, ...)
{
	char text[MESSAGE_SIZE];
	int saved = errno, n;
	va_list args;

	va_start(args, format);
	// clang-tidy 14, run over many files at once, loses track of va_start.
	// NOLINTNEXTLINE(clang-analyzer-valist.Uninitialized)
	n = vsnprintf(text, sizeof(text), format, args);
	va_end(args);
	if (n > 0) {
		size_t len = (size_t)n < sizeof(text) ? (size_t)n : sizeof(text) - 1;
		struct iovec iov = { text, len };

		if (write_whole(STDERR_FILENO, &iov, 1) == -1) {
			// nowhere left to tell it
		}
	}
	errno = saved;
}
