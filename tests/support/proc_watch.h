// What the kernel says about this process's descriptors and about
// processes: counted from /proc, for the leak and zombie checks, and what
// a command inherited, read from outside.
#ifndef TARV_TESTS_PROC_WATCH_H
#define TARV_TESTS_PROC_WATCH_H

#include <sys/types.h>

#include <string>
#include <vector>

// Open descriptors of this process, or of process pid.
int count_open_fds();
int count_fds_of(pid_t pid);

// Processes, ended or not, whose parent is pid.
int count_children_of(pid_t pid);

// Those of them that have not ended: no zombies.
int count_live_children_of(pid_t pid);

// Processes, zombies included, in session sid.
int count_session(pid_t sid);

// Waits up to ms for count_children_of(getpid()) to reach 0.
bool children_gone(int ms = 5000);

// Waits up to ms until no process but this one holds entry ("NAME=VALUE")
// in its environment: a world's consoles, and what hears them out, are
// gone once none holds the world's mark.
bool env_holders_gone(const std::string &entry, int ms = 5000);

// Waits up to ms for pid to have at most n children that have not ended.
bool live_children_drop_to(pid_t pid, int n, int ms = 5000);

// Waits up to ms for session sid to hold at most n processes.
bool session_shrinks_to(pid_t sid, int n, int ms = 5000);

// What a process holds: its open descriptors (in order), its working folder,
// and its masks of blocked (SigBlk) and ignored (SigIgn) signals, bit n-1
// standing for signal n.
struct ProcState {
	bool found = false;
	std::vector<int> fds;
	std::string cwd;
	unsigned long long blocked = 0, ignored = 0;
};

// The first child process of parent (the command it runs), waiting up to ms
// for one: the earliest started that is no zombie and has left the
// parent's program, read once two readings 10 ms apart agree.
ProcState child_state_of(pid_t parent, int ms = 5000);

// Clock ticks (sysconf(_SC_CLK_TCK) a second) of CPU time that process
// pid has used, user and system; -1 when it cannot be read.
long long cpu_ticks_of(pid_t pid);

// The kernel function process pid sleeps in ("do_sys_poll" in poll,
// "do_select" in select); "" when it runs or cannot be read.
std::string wchan_of(pid_t pid);

// The state letter of process pid ('R' running, 'S' asleep, ...); 0 when
// it cannot be read.
char state_of(pid_t pid);

// The state letters of every thread of process pid, one per entry of
// /proc/<pid>/task, in the order listed; "" when they cannot be read.
std::string thread_states_of(pid_t pid);

// The file status flags (O_NONBLOCK, ...) of descriptor fd of process pid;
// -1 when they cannot be read.
int file_flags_of(pid_t pid, int fd);

// Standard input from a pipe that never delivers (its writer kept open) and
// standard output to a file, for running relays inside a test.
struct QuietConsole {
	int saved_in = -1, saved_out = -1, writer = -1;
};
bool quiet_console_begin(QuietConsole &q, const char *out_path);
void quiet_console_end(QuietConsole &q);

#endif
