// Descriptor and process counts read from /proc.
#include "proc_watch.h"

#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>

// Counts open descriptors and processes by reading /proc, and polls the process counts until they
// fall far enough or time runs out. The last two functions replace standard input and output and
// put them back, with the saved descriptors kept in the caller's struct between the two calls.
int count_fds_of(pid_t pid)
{
	DIR *d = opendir(("/proc/" + std::to_string(pid) + "/fd").c_str());
	int n = 0;

	if (d == nullptr)
		return -1;
	while (readdir(d) != nullptr)
		n++;
	closedir(d);
	// ".", "..", and when we count ourselves the directory's own
	return n - (pid == getpid() ? 3 : 2);
}

int count_open_fds()
{
	return count_fds_of(getpid());
}

// Calls f(ppid, sid) for every process.
template <typename F> static int count_procs(F match)
{
	DIR *d = opendir("/proc");
	struct dirent *e;
	int n = 0;

	while ((e = readdir(d)) != nullptr) {
		std::ifstream st(std::string("/proc/") + e->d_name + "/stat");
		std::string line;

		// Entries that are no process, and a process gone since the listing, mostly end here for
		// want of a stat file to read.
		if (!std::getline(st, line))
			continue;
		// The name may hold blanks; the fields after its ')' do not.
		std::istringstream rest(line.substr(line.rfind(')') + 1));
		std::string state;
		long ppid, pgrp, sid;
		if (rest >> state >> ppid >> pgrp >> sid && match(ppid, sid))
			n++;
	}
	closedir(d);
	return n;
}

int count_children_of(pid_t pid)
{
	return count_procs([pid](long ppid, long) { return ppid == pid; });
}

int count_session(pid_t sid)
{
	return count_procs([sid](long, long s) { return s == sid; });
}

bool children_gone(int ms)
{
	// With ms = 25 the count is taken at 0, 10, 20 and 30 ms, and the last one gives up. Only the
	// sleeps are added up, so the real wait is somewhat longer.
	for (int waited = 0; count_children_of(getpid()) > 0; waited += 10) {
		if (waited >= ms)
			return false;
		usleep(10000);
	}
	return true;
}

bool session_shrinks_to(pid_t sid, int n, int ms)
{
	for (int waited = 0; count_session(sid) > n; waited += 10) {
		if (waited >= ms)
			return false;
		usleep(10000);
	}
	return true;
}

bool quiet_console_begin(QuietConsole &q, const char *out_path)
{
	int fds[2];
	int out = open(out_path, O_WRONLY | O_CREAT | O_TRUNC, 0600);

	if (out == -1 || pipe(fds) == -1)
		return false;
	// Text still buffered belongs to the old output; flushed after the swap, it would land in the
	// file.
	fflush(stdout);
	q.saved_in = dup(STDIN_FILENO);
	q.saved_out = dup(STDOUT_FILENO);
	dup2(fds[0], STDIN_FILENO);
	dup2(out, STDOUT_FILENO);
	close(fds[0]);
	close(out);
	// The write end stays open so that a read of standard input waits instead of meeting end of
	// file.
	q.writer = fds[1];
	return true;
}

void quiet_console_end(QuietConsole &q)
{
	fflush(stdout);
	dup2(q.saved_in, STDIN_FILENO);
	dup2(q.saved_out, STDOUT_FILENO);
	close(q.saved_in);
	close(q.saved_out);
	close(q.writer);
	q = QuietConsole();
}
