// Clocks, medians, bare commands and relay hosts, shared by the benchmarks.
#include "bench_helpers.h"

#include "bridge/cli_launch.h"
#include "bridge/cli_reply.h"

#include <spawn.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>

// Provides the clocks and the child processes that the benchmarks compare. bare_command chains
// spawn_command, drain and waitpid, while relay_host leaves draining and waiting to its caller.
// Both clocks are monotonic, so setting the wall clock does not distort a difference. A failed
// pipe, fork or spawn ends the whole benchmark.
double now_s()
{
	struct timespec ts;

	clock_gettime(CLOCK_MONOTONIC, &ts);
	return (double)ts.tv_sec + (double)ts.tv_nsec / 1e9;
}

long long now_ns()
{
	struct timespec ts;

	clock_gettime(CLOCK_MONOTONIC, &ts);
	return (long long)ts.tv_sec * 1000000000LL + ts.tv_nsec;
}

double median(std::vector<double> v)
{
	std::sort(v.begin(), v.end());
	// The vector must not be empty. An even count gives the upper middle: of 4 values, the third.
	return v[v.size() / 2];
}

int spawn_command(const char *program, const char *text, pid_t *pid)
{
	const char *argv[] = { "asterisk", "-rx", text, nullptr };
	posix_spawn_file_actions_t fa;
	int fds[2];

	if (pipe(fds) == -1)
		exit(1);
	posix_spawn_file_actions_init(&fa);
	posix_spawn_file_actions_adddup2(&fa, fds[1], STDOUT_FILENO);
	posix_spawn_file_actions_addclose(&fa, fds[0]);
	posix_spawn_file_actions_addclose(&fa, fds[1]);
	if (posix_spawn(pid, program, &fa, nullptr, const_cast<char **>(argv),
	    environ) != 0)
		exit(1);
	posix_spawn_file_actions_destroy(&fa);
	// Only the child may hold the writing end now, or the reader would never reach end of file.
	close(fds[1]);
	return fds[0];
}

long long drain(int fd)
{
	static char buf[65536];
	long long total = 0;
	ssize_t n;

	while ((n = read(fd, buf, sizeof(buf))) > 0)
		total += n;
	return total;
}

long long bare_command(const char *program, const char *text)
{
	pid_t pid;
	int fd = spawn_command(program, text, &pid);
	long long n = drain(fd);

	close(fd);
	waitpid(pid, nullptr, 0);
	return n;
}

pid_t relay_host(const char *text, int out, int *stdin_writer)
{
	int in[2];

	if (pipe(in) == -1)
		exit(1);
	fflush(stdout);		// or the host's copy of it would reach the pipe
	pid_t pid = fork();
	switch (pid) {
	case -1:
		exit(1);
	case 0:
		dup2(in[0], STDIN_FILENO);
		dup2(out, STDOUT_FILENO);
		close(in[0]);
		close(in[1]);
		close(out);
		// Installed after the fork, so the caller's own SIGCHLD handling is unchanged and it can
		// wait for this host.
		install_child_reaper();
		_exit(relay_cli_command(text) == 0 ? 0 : 1);
	default:
		close(in[0]);
		*stdin_writer = in[1];
		return pid;
	}
}
