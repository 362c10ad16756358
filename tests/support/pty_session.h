// Drives a program through a pseudo-terminal: type lines, wait for screen
// text; and the launch state, beyond the terminal, that it starts with.
#ifndef TARV_TESTS_PTY_SESSION_H
#define TARV_TESTS_PTY_SESSION_H

#include <string>
#include <sys/types.h>
#include <vector>

// What a program inherits beyond its terminal and environment, as a
// launcher other than a shell may leave it.
struct LaunchState {
	std::string cwd;		// "": the test process's own
	bool ignore_sigpipe = false;	// SIGPIPE set to SIG_IGN, as Python's pty.fork and pexpect do
	bool block_signals = false;	// SIGCHLD, SIGPIPE, SIGINT, SIGTERM, SIGHUP blocked
	std::vector<int> stray_fds;	// left open without close-on-exec (on /dev/null)
	std::vector<int> closed_fds;	// any of 0, 1, 2 closed when the program starts
	// Standard input left non-blocking, as a crashed program may leave a
	// terminal; on a terminal 0, 1 and 2 share the flag.
	bool nonblocking = false;
	// Standard error on the terminal too, as from a shell, in place of
	// the file that pty_start gives it.
	bool stderr_on_terminal = false;
	// Standard output instead of the terminal or pipe: a file or device
	// (appended to, or else truncated), or a pipe whose reader is gone.
	std::string stdout_path;
	bool stdout_append = false;
	bool stdout_reader_gone = false;
	// Standard input from this file or FIFO instead of the terminal,
	// which stays the controlling one and standard output's.
	std::string stdin_path;
	long long file_size_limit = -1;	// RLIMIT_FSIZE's soft limit; -1: as it is
	bool no_core = false;		// RLIMIT_CORE 0, soft and hard
	bool ignore_sigxfsz = false;	// SIGXFSZ set to SIG_IGN
};

// Puts the launch state into effect in a child about to call execve; on
// failure it says why on standard error and ends the child with 126.
void launch_apply(const LaunchState &launch);

struct PtySession {
	pid_t pid = -1;
	int master = -1;
	std::string screen;	// every byte the program wrote to the terminal
	size_t cursor = 0;	// where the next expect() starts looking
	int wait_status = -1;
};

// Starts argv[0] on a fresh terminal with exactly env as its environment,
// in canonical mode without echo or output processing, so that the screen
// holds the program's bytes as written. Standard error goes to stderr_path;
// launch is applied last, just before the execve.
bool pty_start(PtySession &s, const std::vector<std::string> &argv,
    const std::vector<std::string> &env, const std::string &stderr_path,
    const LaunchState &launch = {});

// Waits until text appears at or after the cursor; moves the cursor past it.
bool pty_expect(PtySession &s, const std::string &text, int timeout_ms = 10000);

// Waits until the screen after the cursor has text's length, then tells
// whether it is exactly text; the cursor moves past what was compared.
bool pty_next_is(PtySession &s, const std::string &text, int timeout_ms = 10000);

// Types text on the terminal's keyboard.
void pty_send(PtySession &s, const std::string &text);

// Waits for the program to end, reading the rest of its output; returns its
// exit status, or -1 when it did not end in time or ended by a signal.
int pty_wait_exit(PtySession &s, int timeout_ms = 10000);

// Reads what has arrived within ms milliseconds (stretched under emulation).
void pty_drain(PtySession &s, int ms);

// Kills the program if it still runs and closes the terminal.
void pty_close(PtySession &s);

// Screen text after the cursor, without moving it.
std::string pty_rest(const PtySession &s);

#endif
