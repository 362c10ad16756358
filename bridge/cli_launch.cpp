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

// The child's side of a command: never returns.
static void run_child(int read_end, int write_end, int null_fd,
    const char *command)
{
	// Close-on-exec, so the server still inherits only 0, 1 and 2.
	int err_fd = fcntl(fileno(stderr), F_DUPFD_CLOEXEC, 3);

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
	execl(tarv_server_path, "asterisk", "-rx", command, (char *)NULL);
	report_exec_failure(err_fd);
	// _exit, not exit: exit would flush our copy of the parent's stdout
	// buffer into the pipe, and the parent would read its own output back.
	_exit(0);
}

int run_cli_command(const char *command)
{
	int fds[2], null_fd;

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
	// Nothing buffered may reach the child's copy of stdout.
	fflush(stdout);

	switch (fork()) {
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

int install_child_reaper(void)
{
	struct sigaction sa;

	memset(&sa, 0, sizeof(sa));
	sa.sa_handler = reap_children;
	sigemptyset(&sa.sa_mask);
	// Reads restart, so a child that ends never cuts short a prompt's read;
	// select() still returns EINTR and its callers wait again.
	sa.sa_flags = SA_RESTART;
	return sigaction(SIGCHLD, &sa, NULL);
}
