// The command launcher: one child per remote-console command, its standard
// output and standard error joined into one pipe, and the reaper of children.
#include "cli_launch.h"

#include "sys_io.h"
#include "sys_message.h"

#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <string.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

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
	if (n > 0) {
		struct iovec iov = { text, (size_t)n < sizeof(text) ? (size_t)n :
		    sizeof(text) - 1 };

		// nowhere left to tell a failure of it
		(void)write_whole(err_fd, &iov, 1);
	}
	errno = saved;
}

// Marks every descriptor above 2 close-on-exec: what the menu inherited
// must not reach the server, and all it opens itself is so already. They
// are marked, not closed: a wrapper, a tracer or a library loaded before
// main may own one, and a menu started holding many still tells that its
// pipe is past what select() watches.
static void mark_inherited_cloexec(void)
{
	if (close_range(3, ~0U, CLOSE_RANGE_CLOEXEC) == 0)
		return;
	// A kernel without it: one request per possible descriptor, once.
	for (long fd = 3, max = sysconf(_SC_OPEN_MAX); fd < max; fd++)
		fcntl((int)fd, F_SETFD, FD_CLOEXEC);
}

void prepare_children(void)
{
	int saved = errno;

	mark_inherited_cloexec();
	// A folder the user cannot read makes the console warn before its
	// answer; the menu itself opens no file by a relative name.
	if (chdir("/") == -1) {
		// the console copes with any folder; this only spares its warning
	}
	errno = saved;
}

// The child's side of a command: its three descriptors and the server's
// image; never returns. What is the same for every child was done once by
// prepare_children, and SIGPIPE and SIGXFSZ, caught by the menu, are back
// at their defaults in the new image. It starts with every signal
// unblocked, whatever the menu inherited and SIGCHLD blocked by the fork.
static void run_child(int read_end, int write_end, int null_fd,
    const char *command, pid_t menu_group)
{
	sigset_t none;
	int err_fd;

	// The reading end goes first: it is the parent's, and its number is
	// the one free for the copy below at the least descriptor limit.
	close_keep_errno(read_end);
	// The copy of standard error, for the one message after a failed exec,
	// is taken here, not once for the run: held by the menu, it would be a
	// fourth descriptor at every prompt, where the menu holds only 0, 1 and
	// 2, and one call in the child costs next to nothing beside the exec.
	err_fd = fcntl(fileno(stderr), F_DUPFD_CLOEXEC, 3);

	sigemptyset(&none);
	sigprocmask(SIG_SETMASK, &none, NULL);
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
	// A process group of its own: the terminal's signals for the menu, a
	// ^C or the hang-up as the menu's session ends, never cut a console
	// short before it has sent its command.
	setpgid(0, 0);
	execl(tarv_server_path, "asterisk", "-rx", command, (char *)NULL);
	// Back in the menu's group to tell why: a terminal may stop a writer
	// that is not in its foreground group.
	setpgid(0, menu_group);
	report_exec_failure(err_fd);
	// _exit, not exit: exit would flush our copy of the parent's stdout
	// buffer into the pipe, and the parent would read its own output back.
	_exit(0);
}

int run_cli_command(const char *command)
{
	struct Console console;

	console_init(&console, command);
	if (start_console(&console) == -1)
		return -1;
	// Its caller wants only the pipe, and the reaper collects the child.
	close_keep_errno(console.pidfd);
	return console.pipe;
}

// Forks with SIGCHLD blocked, so that the child cannot be collected before
// its pidfd is open, and opens that: the pidfd always names our child.
static pid_t fork_with_pidfd(int *pidfd)
{
	sigset_t chld, before;
	pid_t pid;
	int saved;

	sigemptyset(&chld);
	sigaddset(&chld, SIGCHLD);
	if (sigprocmask(SIG_BLOCK, &chld, &before) == -1)
		return -1;
	pid = fork();
	if (pid > 0) {
		// Its own process group, as the child makes it too: whichever
		// runs first, the menu's end cannot reach it in the menu's group.
		setpgid(pid, pid);
		*pidfd = (int)syscall(SYS_pidfd_open, pid, 0);
	}
	saved = errno;
	if (pid != 0)
		sigprocmask(SIG_SETMASK, &before, NULL);
	errno = saved;
	return pid;
}

int start_console(struct Console *console)
{
	int fds[2] = { -1, -1 }, null_fd = -1;
	pid_t menu_group = getpgrp();
	const char *failed;

	// Close-on-exec everywhere: the server inherits only 0, 1 and 2.
	failed = "Error: cannot open pipe";
	if (pipe2(fds, O_CLOEXEC) == -1)
		goto fail;
	failed = "Error: cannot set pipe to NONBLOCK";
	if (fcntl(fds[0], F_SETFL, O_NONBLOCK) == -1)
		goto fail;
	failed = "Error: cannot open /dev/null";
	if ((null_fd = open("/dev/null", O_RDWR | O_CLOEXEC)) == -1)
		goto fail;
	failed = "Error: cannot fork";
	switch (console->pid = fork_with_pidfd(&console->pidfd)) {
	case -1:
		goto fail;
	case 0:
		run_child(fds[0], fds[1], null_fd, console->command, menu_group);
	default:
		break;
	}
	// A pidfd is close-on-exec from its start; without one (an old
	// kernel, emulation) the end of the output alone tells the end.
	close_keep_errno(fds[1]);
	close_keep_errno(null_fd);
	console->pipe = fds[0];
	return 0;
fail:
	// The one way out of a failed start: its message, then what it opened.
	sys_message(failed);
	close_keep_errno(fds[0]);
	close_keep_errno(fds[1]);
	close_keep_errno(null_fd);
	return -1;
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
