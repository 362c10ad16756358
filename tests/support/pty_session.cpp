// The pseudo-terminal driver behind the end-to-end tests.
#include "pty_session.h"
#include "timing.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <stdio.h>
#include <string.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <iterator>

// Runs a program on a pseudo-terminal and checks what it prints. The child sets up its terminal,
// error file and launch conditions, then execs; a failed step ends it with status 126, a failed
// exec with 127. The parent appends all output to one screen string and moves a cursor over the
// part already checked. Waiting for text, for an exact continuation or for the exit all read
// through the same helper, and closing kills and reaps a child still running.
static void launch_fail(const char *what)
{
	char text[256];
	int n = snprintf(text, sizeof(text), "launch_apply: %s: %s\n", what,
	    strerror(errno));

	if (n > 0 && write(STDERR_FILENO, text, (size_t)n) < 0) {
		// nowhere left to say it
	}
	_exit(126);
}

// Runs in the child just before the exec, and the order matters. The folder changes first, so
// relative paths for standard output and input start from the new one. Steps that need the
// terminal on standard input come before stdin_path replaces it, and closed_fds comes last so that
// no later open can fill the gaps.
void launch_apply(const LaunchState &launch)
{
	int null = -1;
	bool null_kept = false;

	if (!launch.cwd.empty() && chdir(launch.cwd.c_str()) == -1)
		launch_fail("chdir");
	if (launch.ignore_sigpipe && signal(SIGPIPE, SIG_IGN) == SIG_ERR)
		launch_fail("SIGPIPE");
	if (launch.ignore_sigxfsz && signal(SIGXFSZ, SIG_IGN) == SIG_ERR)
		launch_fail("SIGXFSZ");
	// A limit of 0 is a real limit; only a negative value leaves it alone. The hard limit stays as
	// it was.
	if (launch.file_size_limit >= 0) {
		struct rlimit rl;

		if (getrlimit(RLIMIT_FSIZE, &rl) == -1)
			launch_fail("getrlimit");
		rl.rlim_cur = (rlim_t)launch.file_size_limit;
		if (setrlimit(RLIMIT_FSIZE, &rl) == -1)
			launch_fail("setrlimit");
	}
	if (launch.no_core) {
		struct rlimit rl = { 0, 0 };

		if (setrlimit(RLIMIT_CORE, &rl) == -1)
			launch_fail("setrlimit");
	}
	if (!launch.stdout_path.empty()) {
		int fd = open(launch.stdout_path.c_str(), O_WRONLY | O_CREAT |
		    (launch.stdout_append ? O_APPEND : O_TRUNC), 0600);

		if (fd == -1 || dup2(fd, STDOUT_FILENO) == -1)
			launch_fail(launch.stdout_path.c_str());
		close(fd);
	}
	if (launch.stdout_reader_gone) {
		int p[2];

		if (pipe(p) == -1 || dup2(p[1], STDOUT_FILENO) == -1)
			launch_fail("stdout pipe");
		// With the read end gone, a write to standard output raises SIGPIPE, or fails with EPIPE
		// where that signal is ignored.
		close(p[0]);
		close(p[1]);
	}
	if (launch.stderr_on_terminal && dup2(STDIN_FILENO, STDERR_FILENO) == -1)
		launch_fail("stderr on the terminal");
	if (launch.nonblocking) {
		int flags = fcntl(STDIN_FILENO, F_GETFL);

		if (flags == -1 || fcntl(STDIN_FILENO, F_SETFL, flags | O_NONBLOCK) == -1)
			launch_fail("O_NONBLOCK");
	}
	if (!launch.stdin_path.empty()) {
		int fd = open(launch.stdin_path.c_str(), O_RDONLY);

		if (fd == -1 || dup2(fd, STDIN_FILENO) == -1)
			launch_fail(launch.stdin_path.c_str());
		close(fd);
	}
	if (launch.block_signals) {
		sigset_t set;

		sigemptyset(&set);
		for (int sig : { SIGCHLD, SIGPIPE, SIGINT, SIGTERM, SIGHUP })
			sigaddset(&set, sig);
		if (sigprocmask(SIG_BLOCK, &set, nullptr) == -1)
			launch_fail("sigprocmask");
	}
	if (!launch.stray_fds.empty() &&
	    (null = open("/dev/null", O_RDWR | O_CLOEXEC)) == -1)
		launch_fail("/dev/null");
	// With 0 to 2 open, null is normally 3. For strays 3 and 5, 3 is kept as it is and 5 becomes a
	// copy; for 5 alone, 3 is closed again below.
	for (int fd : launch.stray_fds) {
		// dup2 onto itself keeps close-on-exec, so that one is cleared.
		if (fd == null) {
			null_kept = true;
			if (fcntl(fd, F_SETFD, 0) == -1)
				launch_fail("fcntl");
		} else if (dup2(null, fd) == -1) {
			launch_fail("dup2");
		}
	}
	if (null != -1 && !null_kept)
		close(null);
	for (int fd : launch.closed_fds)
		close(fd);
}

bool pty_start(PtySession &s, const std::vector<std::string> &argv,
    const std::vector<std::string> &env, const std::string &stderr_path,
    const LaunchState &launch)
{
	// The vectors only point into the strings of argv and env, and argv needs at least one entry,
	// the path to run.
	std::vector<char *> av, ev;

	auto c_str = [](const std::string &a) { return const_cast<char *>(a.c_str()); };

	std::transform(argv.begin(), argv.end(), std::back_inserter(av), c_str);
	av.push_back(nullptr);
	std::transform(env.begin(), env.end(), std::back_inserter(ev), c_str);
	ev.push_back(nullptr);

	switch (s.pid = forkpty(&s.master, nullptr, nullptr, nullptr)) {
	case -1:
		return false;
	case 0: {
		struct termios t;
		int err;

		tcgetattr(STDIN_FILENO, &t);
		t.c_lflag |= ICANON;
		// Without echo the screen holds only what the program writes, and without OPOST a line
		// feed is not turned into "\r\n", so texts compare byte for byte.
		t.c_lflag &= ~(tcflag_t)(ECHO | ECHONL);
		t.c_oflag &= ~(tcflag_t)OPOST;
		tcsetattr(STDIN_FILENO, TCSANOW, &t);
		// Opened before launch_apply(), so that its failure messages land in this file and a
		// relative path is not affected by the new folder.
		err = open(stderr_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
		if (err == -1 || dup2(err, STDERR_FILENO) == -1)
			_exit(126);
		close(err);
		// The program starts as from a shell, with 0, 1 and 2 alone.
		close_range(3, ~0U, 0);
		launch_apply(launch);
		execve(av[0], av.data(), ev.data());
		_exit(127);
	}
	default:
		// Lets read_some() read until nothing is left, and makes a write to a full terminal return
		// with EAGAIN instead of blocking.
		fcntl(s.master, F_SETFL, O_NONBLOCK);
		return true;
	}
}

// Reads whatever the terminal holds, waiting at most ms for the first byte.
// Returns false once the terminal has no writer left.
static bool read_some(PtySession &s, int ms)
{
	struct pollfd p = { s.master, POLLIN, 0 };
	char buf[4096];
	ssize_t n;

	if (poll(&p, 1, ms) <= 0)
		return true;
	while ((n = read(s.master, buf, sizeof(buf))) > 0)
		s.screen.append(buf, (size_t)n);
	// Linux reports EIO on the master once the other side is closed everywhere; EAGAIN only means
	// that all has been read for now.
	return !(n == 0 || (n == -1 && errno == EIO));
}

// Moves the cursor past text if the screen holds it there.
static bool take(PtySession &s, const std::string &text)
{
	// Output before the match is skipped: with "abcdef" and the cursor at 0, "cd" moves it to 4.
	size_t at = s.screen.find(text, s.cursor);

	if (at == std::string::npos)
		return false;
	s.cursor = at + text.size();
	return true;
}

bool pty_expect(PtySession &s, const std::string &text, int timeout_ms)
{
	int64_t deadline = mono_ms() + bound_ms(timeout_ms);

	while (!take(s, text)) {
		if (mono_ms() >= deadline)
			return false;
		// The last read may have brought the text along with the end, so it is looked for once
		// more.
		if (!read_some(s, 20))
			return take(s, text);
	}
	return true;
}

bool pty_next_is(PtySession &s, const std::string &text, int timeout_ms)
{
	int64_t deadline = mono_ms() + bound_ms(timeout_ms);
	bool same;

	while (s.screen.size() < s.cursor + text.size() && mono_ms() < deadline &&
	    read_some(s, 20)) {
		// read_some() appends to the screen
	}
	same = s.screen.compare(s.cursor, text.size(), text) == 0;
	// The cursor moves on a mismatch too, but never past the end, which compare() above needs as a
	// valid start.
	s.cursor = std::min(s.screen.size(), s.cursor + text.size());
	return same;
}

void pty_send(PtySession &s, const std::string &text)
{
	size_t off = 0;

	while (off < text.size()) {
		ssize_t n = write(s.master, text.data() + off, text.size() - off);

		if (n > 0)
			off += (size_t)n;
		else if (n == -1 && errno != EAGAIN && errno != EINTR)
			return;
		else
			usleep(1000);
	}
}

void pty_drain(PtySession &s, int ms)
{
	int64_t deadline = mono_ms() + bound_ms(ms);

	while (mono_ms() < deadline && read_some(s, 10)) {
		// read_some() appends to the screen
	}
}

int pty_wait_exit(PtySession &s, int timeout_ms)
{
	int64_t deadline = mono_ms() + bound_ms(timeout_ms);

	// Once reaped, pid is -1, so a later call skips the wait and answers from the stored status.
	while (s.pid > 0) {
		pid_t r = waitpid(s.pid, &s.wait_status, WNOHANG);

		if (r == s.pid) {
			s.pid = -1;
			break;
		}
		if (mono_ms() >= deadline)
			return -1;
		// Reading goes on during the wait, or a program that filled the terminal would block in
		// its write and never exit.
		read_some(s, 10);
	}
	// What the program wrote before it ended is still in the terminal.
	while (read_some(s, 50)) {
		// read_some() appends to the screen
	}
	// Death by a signal gives -1, the same as running out of time.
	if (!WIFEXITED(s.wait_status))
		return -1;
	return WEXITSTATUS(s.wait_status);
}

void pty_close(PtySession &s)
{
	if (s.pid > 0) {
		kill(s.pid, SIGKILL);
		waitpid(s.pid, &s.wait_status, 0);
		s.pid = -1;
	}
	if (s.master != -1) {
		close(s.master);
		s.master = -1;
	}
}

std::string pty_rest(const PtySession &s)
{
	return s.cursor < s.screen.size() ? s.screen.substr(s.cursor) : std::string();
}
