// The benchmark's pseudo-terminal: enough to drive the menu and time it.
#include "bench_terminal.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

// The strings as exec takes them, ended by a null pointer.
static std::vector<char *> exec_vector(const std::vector<std::string> &strings)
{
	std::vector<char *> v(strings.size() + 1, nullptr);

	for (size_t i = 0; i < strings.size(); i++)
		v[i] = const_cast<char *>(strings[i].c_str());
	return v;
}

bool terminal_start(BenchTerminal &t, const std::vector<std::string> &argv,
    const std::vector<std::string> &env)
{
	std::vector<char *> av = exec_vector(argv), ev = exec_vector(env);

	switch (t.pid = forkpty(&t.master, nullptr, nullptr, nullptr)) {
	case -1:
		return false;
	case 0: {
		struct termios tio;
		int null = open("/dev/null", O_WRONLY);

		tcgetattr(STDIN_FILENO, &tio);
		tio.c_lflag |= ICANON;
		tio.c_lflag &= ~(tcflag_t)(ECHO | ECHONL);
		tio.c_oflag &= ~(tcflag_t)OPOST;
		tcsetattr(STDIN_FILENO, TCSANOW, &tio);
		if (null == -1 || dup2(null, STDERR_FILENO) == -1)
			_exit(126);
		close_range(3, ~0U, 0);
		execve(av[0], av.data(), ev.data());
		_exit(127);
	}
	default:
		return true;
	}
}

bool terminal_expect(BenchTerminal &t, const std::string &text)
{
	char buf[4096];

	for (;;) {
		size_t at = t.screen.find(text);
		struct pollfd p = { t.master, POLLIN, 0 };
		ssize_t n;

		if (at != std::string::npos) {
			t.screen.erase(0, at + text.size());
			return true;
		}
		if (poll(&p, 1, 10000) <= 0)
			return false;
		if ((n = read(t.master, buf, sizeof(buf))) > 0)
			t.screen.append(buf, (size_t)n);
		else if (n == 0 || errno != EINTR)
			return false;
	}
}

void terminal_send(BenchTerminal &t, const std::string &text)
{
	if (write(t.master, text.data(), text.size()) != (ssize_t)text.size()) {
		// the expect that follows tells
	}
}

void terminal_finish(BenchTerminal &t)
{
	char buf[4096];

	// Read on until the program has gone, so that it never waits on a full
	// terminal; a terminal whose last writer is gone reads EIO.
	for (;;) {
		struct pollfd p = { t.master, POLLIN, 0 };

		if (poll(&p, 1, 10000) <= 0) {
			kill(t.pid, SIGKILL);
			break;
		}
		if (read(t.master, buf, sizeof(buf)) <= 0)
			break;
	}
	waitpid(t.pid, nullptr, 0);
	close(t.master);
	t.master = -1;
	t.pid = -1;
}
