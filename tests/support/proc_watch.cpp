// Descriptor and process counts read from /proc.
#include "proc_watch.h"
#include "timing.h"

#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>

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

long long cpu_ticks_of(pid_t pid)
{
	std::ifstream f("/proc/" + std::to_string(pid) + "/stat");
	std::string text, field;
	long long utime, stime;
	size_t end;

	// The name, in parentheses, may hold blanks; the fields after it are
	// state, ppid, pgrp, session, tty, tpgid, flags, four fault counts,
	// then utime and stime.
	if (!std::getline(f, text) || (end = text.rfind(')')) == std::string::npos)
		return -1;
	std::istringstream rest(text.substr(end + 1));
	for (int i = 0; i < 11; i++)
		rest >> field;
	if (!(rest >> utime >> stime))
		return -1;
	return utime + stime;
}

std::string wchan_of(pid_t pid)
{
	std::ifstream f("/proc/" + std::to_string(pid) + "/wchan");
	std::string name;

	std::getline(f, name);
	return name == "0" ? std::string() : name;
}

// The state letter in a stat file, process's or thread's; 0 when unread.
static char state_in(const std::string &stat_path)
{
	std::ifstream f(stat_path);
	std::string text;
	size_t end;

	// The name, in parentheses, may hold blanks; the state follows it.
	if (!std::getline(f, text) || (end = text.rfind(')')) == std::string::npos ||
	    end + 2 >= text.size())
		return 0;
	return text[end + 2];
}

char state_of(pid_t pid)
{
	return state_in("/proc/" + std::to_string(pid) + "/stat");
}

std::string thread_states_of(pid_t pid)
{
	const std::string tasks = "/proc/" + std::to_string(pid) + "/task";
	DIR *d = opendir(tasks.c_str());
	std::string states;
	struct dirent *e;

	if (d == nullptr)
		return "";
	while ((e = readdir(d)) != nullptr) {
		if (e->d_name[0] == '.')
			continue;
		// A thread gone since the listing has no state to add.
		char c = state_in(tasks + "/" + e->d_name + "/stat");
		if (c != 0)
			states += c;
	}
	closedir(d);
	return states;
}

int file_flags_of(pid_t pid, int fd)
{
	std::ifstream f("/proc/" + std::to_string(pid) + "/fdinfo/" + std::to_string(fd));
	std::string line;

	while (std::getline(f, line))
		if (line.compare(0, 6, "flags:") == 0)
			return (int)strtol(line.c_str() + 6, nullptr, 8);
	return -1;
}

// Counts the processes for which match(state, ppid, sid) holds.
template <typename F> static int count_procs(F match)
{
	DIR *d = opendir("/proc");
	struct dirent *e;
	int n = 0;

	while ((e = readdir(d)) != nullptr) {
		std::ifstream st(std::string("/proc/") + e->d_name + "/stat");
		std::string line;

		if (!std::getline(st, line))
			continue;
		// The name may hold blanks; the fields after its ')' do not.
		std::istringstream rest(line.substr(line.rfind(')') + 1));
		std::string state;
		long ppid, pgrp, sid;
		if (rest >> state >> ppid >> pgrp >> sid && match(state, ppid, sid))
			n++;
	}
	closedir(d);
	return n;
}

int count_children_of(pid_t pid)
{
	return count_procs([pid](const std::string &, long ppid, long) { return ppid == pid; });
}

int count_live_children_of(pid_t pid)
{
	return count_procs([pid](const std::string &state, long ppid, long) {
		return ppid == pid && state != "Z";
	});
}

int count_session(pid_t sid)
{
	return count_procs([sid](const std::string &, long, long s) { return s == sid; });
}

// Polls every 10 ms until done() holds, for up to ms scaled to the machine.
template <typename Done>
static bool wait_until(Done done, int ms)
{
	for (int waited = 0; !done(); waited += 10) {
		if (waited >= bound_ms(ms))
			return false;
		usleep(10000);
	}
	return true;
}

bool children_gone(int ms)
{
	return wait_until([] { return count_children_of(getpid()) == 0; }, ms);
}

// Whether a process other than this one, not yet ended, holds entry in its
// environment.
static bool env_held(const std::string &entry)
{
	DIR *d = opendir("/proc");
	struct dirent *e;
	bool held = false;

	if (d == NULL)
		return false;
	while (!held && (e = readdir(d)) != NULL) {
		pid_t pid = (pid_t)strtol(e->d_name, NULL, 10);

		if (pid <= 0 || pid == getpid() || state_of(pid) == 'Z')
			continue;
		std::ifstream f("/proc/" + std::string(e->d_name) + "/environ",
		    std::ios::binary);
		std::string var;
		while (!held && std::getline(f, var, '\0'))
			held = var == entry;
	}
	closedir(d);
	return held;
}

bool env_holders_gone(const std::string &entry, int ms)
{
	return wait_until([&] { return !env_held(entry); }, ms);
}

bool live_children_drop_to(pid_t pid, int n, int ms)
{
	return wait_until([&] { return count_live_children_of(pid) <= n; }, ms);
}

bool session_shrinks_to(pid_t sid, int n, int ms)
{
	return wait_until([&] { return count_session(sid) <= n; }, ms);
}

static std::string link_of(const std::string &path)
{
	char buf[4096];
	ssize_t n = readlink(path.c_str(), buf, sizeof(buf));

	return n < 0 ? std::string() : std::string(buf, (size_t)n);
}

static std::string comm_of(const std::string &dir)
{
	std::ifstream f(dir + "/comm");
	std::string name;

	std::getline(f, name);
	return name;
}

// The live children of parent that run a program of their own, as
// (start time, pid) pairs. A child has left the parent's program once both
// its program and its name differ: under an emulator the kernel names the
// emulator as the program of a child not yet past its exec, and the
// emulator names the test program as this process's own.
static std::vector<std::pair<unsigned long long, pid_t>> children_of(pid_t parent)
{
	std::string parent_dir = "/proc/" + std::to_string(parent);
	std::string parent_exe = link_of(parent_dir + "/exe");
	std::string parent_comm = comm_of(parent_dir);
	std::vector<std::pair<unsigned long long, pid_t>> found;
	DIR *d = opendir("/proc");
	struct dirent *e;

	while (d != nullptr && (e = readdir(d)) != nullptr) {
		std::string dir = std::string("/proc/") + e->d_name;
		std::ifstream st(dir + "/stat");
		std::string line, state, skip;
		long ppid;
		unsigned long long start = 0;

		if (!std::getline(st, line) || line.rfind(')') == std::string::npos)
			continue;
		// After the name: state, ppid, 17 fields, then the start time.
		std::istringstream rest(line.substr(line.rfind(')') + 1));
		if (!(rest >> state >> ppid) || ppid != parent || state == "Z")
			continue;
		for (int i = 0; i < 17 && rest >> skip; i++) {
			// fields 5 to 21
		}
		if (!(rest >> start) || link_of(dir + "/exe") == parent_exe ||
		    comm_of(dir) == parent_comm)
			continue;
		found.emplace_back(start, (pid_t)strtol(e->d_name, nullptr, 10));
	}
	if (d != nullptr)
		closedir(d);
	std::sort(found.begin(), found.end());
	return found;
}

// One reading of pid's state; found stays false if it has gone.
static ProcState read_state(pid_t pid)
{
	std::string dir = "/proc/" + std::to_string(pid);
	std::ifstream status(dir + "/status");
	DIR *d = opendir((dir + "/fd").c_str());
	struct dirent *e;
	std::string line;
	ProcState p;

	if (d == nullptr)
		return p;
	while ((e = readdir(d)) != nullptr)
		if (e->d_name[0] != '.')
			p.fds.push_back((int)strtol(e->d_name, nullptr, 10));
	closedir(d);
	std::sort(p.fds.begin(), p.fds.end());
	p.cwd = link_of(dir + "/cwd");
	while (std::getline(status, line)) {
		if (line.compare(0, 7, "SigBlk:") == 0)
			p.blocked = strtoull(line.c_str() + 7, nullptr, 16);
		else if (line.compare(0, 7, "SigIgn:") == 0)
			p.ignored = strtoull(line.c_str() + 7, nullptr, 16);
	}
	p.found = !p.cwd.empty();
	return p;
}

static bool same_state(const ProcState &a, const ProcState &b)
{
	return a.found && b.found && a.fds == b.fds && a.cwd == b.cwd &&
	    a.blocked == b.blocked && a.ignored == b.ignored;
}

ProcState child_state_of(pid_t parent, int ms)
{
	ProcState last;
	pid_t last_pid = -1;

	for (int waited = 0; waited <= bound_ms(ms); waited += 10) {
		auto children = children_of(parent);
		pid_t pid = children.empty() ? -1 : children.front().second;
		ProcState now = pid == -1 ? ProcState() : read_state(pid);

		if (pid == last_pid && same_state(now, last))
			return now;
		last = now;
		last_pid = pid;
		usleep(10000);
	}
	// A state that never settled is still the latest reading.
	return last;
}

bool quiet_console_begin(QuietConsole &q, const char *out_path)
{
	int fds[2];
	int out = open(out_path, O_WRONLY | O_CREAT | O_TRUNC, 0600);

	if (out == -1 || pipe(fds) == -1)
		return false;
	fflush(stdout);
	q.saved_in = dup(STDIN_FILENO);
	q.saved_out = dup(STDOUT_FILENO);
	dup2(fds[0], STDIN_FILENO);
	dup2(out, STDOUT_FILENO);
	close(fds[0]);
	close(out);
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
