// The command launcher: one child per remote-console command, its standard
// output and standard error joined into one pipe, and the reaper of children.
#include "cli_launch.h"

#include "sys_message.h"

#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <string.h>
#include <sys/wait.h>
#include <unistd.h>

// Closes fd without letting close() disturb the error being reported.
static void close_keep_errno(int fd)
{
	int saved = errno;

	close(fd);
	errno = saved;
}

// Puts fd at number target for the new image; when they already match,
// dup2() would keep close-on-exec, so clear it instead.
static int move_fd(int fd, int target)
{
	if (fd == target)
		return fcntl(fd, F_SETFD, 0);
	return dup2(fd, target);
}

// Tells why the server could not be run, on the standard error the program
// had, not into the pipe, which must carry nothing then.
static void report_exec_failure(int err_fd)
{
	char text[512];
	int saved = errno, n;

	if (err_fd == -1)
		return;
	n = snprintf(text, sizeof(text), "Error: cannot run %s: %s\n",
	    tarv_server_path, strerror(saved));
	if (n > 0 && write(err_fd, text, (size_t)n < sizeof(text) ?
	    (size_t)n : sizeof(text) - 1) == -1) {
		// nowhere left to tell it
	}
	errno = saved;
}

// Closes every descriptor above 2 but keep: what the menu inherited or
// holds must not reach the server.
static void close_inherited(int keep)
{
	unsigned int k = (unsigned int)keep;

	if (keep < 3 ? close_range(3, ~0U, 0) == 0 :
	    (k == 3 || close_range(3, k - 1, 0) == 0) &&
	    close_range(k + 1, ~0U, 0) == 0)
		return;
	// A kernel without close_range: one close per possible descriptor.
	for (long fd = 3, max = sysconf(_SC_OPEN_MAX); fd < max; fd++)
		if (fd != keep)
			close((int)fd);
}

// The child's side of a command: never returns. It starts clean whatever
// the menu inherited: in "/", SIGPIPE and SIGXFSZ at their defaults (the
// menu ignores both), no signal blocked, and only 0, 1 and 2 open.
static void run_child(int read_end, int write_end, int null_fd,
    const char *command)
{
	// Close-on-exec, so the server still inherits only 0, 1 and 2.
	int err_fd = fcntl(fileno(stderr), F_DUPFD_CLOEXEC, 3);
	sigset_t none;

	// The console dies of SIGPIPE once its reader is gone; ignored, it would
	// hold its server slot and the server's handler for ever. SIGXFSZ too
	// is the server's own affair.
	signal(SIGPIPE, SIG_DFL);
	signal(SIGXFSZ, SIG_DFL);
	sigemptyset(&none);
	sigprocmask(SIG_SETMASK, &none, NULL);
	// A folder the user cannot read makes the console warn before its answer.
	if (chdir("/") == -1) {
		// the console copes with any folder; this only spares its warning
	}
	close(read_end);
	if (move_fd(null_fd, fileno(stdin)) == -1) {
		sys_message("Error: cannot dup2() stdin");
		_exit(0);
	}
	if (move_fd(write_end, fileno(stdout)) == -1) {
		sys_message("Error: cannot dup2() stdout");
		_exit(0);
	}
	if (move_fd(write_end, fileno(stderr)) == -1) {
		sys_message("Error: cannot dup2() stderr");
		_exit(0);
	}
	close_inherited(err_fd);
	execl(tarv_server_path, "asterisk", "-rx", command, (char *)NULL);
	report_exec_failure(err_fd);
	// _exit, not exit: exit would flush our copy of the parent's stdout
	// buffer into the pipe, and the parent would read its own output back.
	_exit(0);
}

int run_cli_command(const char *command)
{
	return start_cli_command(command, NULL);
}

int start_cli_command(const char *command, pid_t *child)
{
	int fds[2], null_fd;
	pid_t pid;

	// Close-on-exec everywhere: the server inherits only 0, 1 and 2.
	if (pipe2(fds, O_CLOEXEC) == -1) {
		sys_message("Error: cannot open pipe");
		return -1;
	}
	if (fcntl(fds[0], F_SETFL, O_NONBLOCK) == -1) {
		sys_message("Error: cannot set pipe to NONBLOCK");
		close_keep_errno(fds[0]);
		close_keep_errno(fds[1]);
		return -1;
	}
	if ((null_fd = open("/dev/null", O_RDWR | O_CLOEXEC)) == -1) {
		sys_message("Error: cannot open /dev/null");
		close_keep_errno(fds[0]);
		close_keep_errno(fds[1]);
		return -1;
	}

	switch (pid = fork()) {
	case -1:
		sys_message("Error: cannot fork");
		close_keep_errno(fds[0]);
		close_keep_errno(fds[1]);
		close_keep_errno(null_fd);
		return -1;
	case 0:
		run_child(fds[0], fds[1], null_fd, command);
		break;
	default:
		break;
	}
	close(fds[1]);
	close(null_fd);
	if (child != NULL)
		*child = pid;
	return fds[0];
}

void reap_children(int signo)
{
	int saved = errno;

	(void)signo;
	while (waitpid(-1, NULL, WNOHANG) > 0) {
		// each pass collects one ended child; its status is not wanted
	}
	errno = saved;
}

int claim_standard_fds(void)
{
	for (int fd = 0; fd <= 2; fd++) {
		if (fcntl(fd, F_GETFD) != -1 || errno != EBADF)
			continue;
		// The lowest free number is fd itself, as those below are open.
		if (open("/dev/null", O_RDWR) != fd)
			return -1;
	}
	return 0;
}

int install_child_reaper(void)
{
	struct sigaction sa;
	sigset_t chld;

	memset(&sa, 0, sizeof(sa));
	sa.sa_handler = reap_children;
	sigemptyset(&sa.sa_mask);
	// Reads restart, so a child that ends never cuts short a prompt's read;
	// select() still returns EINTR and its callers wait again.
	sa.sa_flags = SA_RESTART;
	if (sigaction(SIGCHLD, &sa, NULL) == -1)
		return -1;
	// Started with SIGCHLD blocked, the menu would collect no child at all.
	sigemptyset(&chld);
	sigaddset(&chld, SIGCHLD);
	return sigprocmask(SIG_UNBLOCK, &chld, NULL);
}
