// The benchmark: what the program adds to the cost of its commands, what its
// relay costs, and what it costs while it waits. Every figure is a ratio
// against a floor measured side by side in the same run, as the median of
// several rounds.
#include "bridge/cli_launch.h"
#include "bridge/cli_reply.h"
#include "menu/menu.h"
#include "bench_helpers.h"
#include "bench_terminal.h"

#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/resource.h>
#include <sys/utsname.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

enum { ROUNDS = 9 };

// One command the program's way: the launcher, then its reader to the end.
static void our_command(const char *text)
{
	char reply[REPLY_BUF_SIZE];
	int fd = run_cli_command(text);

	if (fd < 0)
		exit(1);
	while (read_reply_line(fd, reply) > 0) {
		// every line is read; only the end of the output matters here
	}
	close(fd);
}

// Forks and runs program with argv, its stdout into a pipe whose reading
// end goes to *out; returns the pid.
static pid_t fork_piped(const char *program, const char *const argv[], int *out)
{
	int fds[2];

	if (pipe(fds) == -1)
		exit(1);
	fflush(stdout);
	pid_t pid = fork();
	if (pid == 0) {
		dup2(fds[1], STDOUT_FILENO);
		close(fds[0]);
		close(fds[1]);
		execv(program, const_cast<char **>(argv));
		_exit(127);
	}
	close(fds[1]);
	*out = fds[0];
	return pid;
}

// The floor of one command: the same server run the plainest way, with a
// fork and an exec, /dev/null on its input and both outputs into the pipe,
// read in bulk to its end; the reaper collects it, as it does the program's.
static void forked_command(const char *program, const char *text)
{
	int fds[2], null_fd;
	char buf[4096];

	if (pipe2(fds, O_CLOEXEC) == -1 ||
	    (null_fd = open("/dev/null", O_RDWR | O_CLOEXEC)) == -1)
		exit(1);
	switch (fork()) {
	case -1:
		exit(1);
	case 0:
		dup2(null_fd, STDIN_FILENO);
		dup2(fds[1], STDOUT_FILENO);
		dup2(fds[1], STDERR_FILENO);
		execl(program, "asterisk", "-rx", text, (char *)nullptr);
		_exit(127);
	default:
		break;
	}
	close(fds[1]);
	close(null_fd);
	while (read(fds[0], buf, sizeof(buf)) > 0) {
		// read and drop to the end
	}
	close(fds[0]);
}

// The same with posix_spawn.
static void spawned_command(const char *program, const char *text)
{
	pid_t pid;
	int fd = spawn_command(program, text, &pid);

	drain(fd);
	close(fd);
}

// Seconds that one command takes one way.
static double command_s(int way)
{
	double t0 = now_s();

	if (way == 0)
		our_command("line");
	else if (way == 1)
		forked_command(TARV_BENCH_CHILD, "line");
	else
		spawned_command(TARV_BENCH_CHILD, "line");
	return now_s() - t0;
}

// The three ways one command each in turn, the order turning at every
// turn, so that whatever else the machine does weighs on them alike; each
// way's figure is the median of its commands. The same ratio in each tenth
// of the run, lowest and highest, shows how much the machine moved it.
static void command_overhead()
{
	const int n = 3000, parts = 10;
	std::vector<double> t[3];
	double low = 0, high = 0;

	fflush(stdout);
	for (int i = 0; i < n; i++)
		for (int k = 0; k < 3; k++) {
			int way = (i + k) % 3;

			t[way].push_back(command_s(way));
		}
	for (int p = 0; p < parts; p++) {
		auto part = [&](int way) {
			return median(std::vector<double>(t[way].begin() + p * n / parts,
			    t[way].begin() + (p + 1) * n / parts));
		};
		double r = part(0) / part(1);

		low = p == 0 || r < low ? r : low;
		high = p == 0 || r > high ? r : high;
	}
	double ours = median(t[0]), forked = median(t[1]), spawned = median(t[2]);
	printf("1. command overhead: %.3f x a bare fork and exec of the same server\n"
	    "   (goal <= 1.03; %.3f to %.3f in the tenths of the run), %.3f x\n"
	    "   posix_spawn; run_cli_command + read to end of file, %.1f us a\n"
	    "   command, vs fork + exec + bulk read, %.1f us; each child collected\n"
	    "   by the program's reaper; trivial child, medians of %d commands each\n"
	    "   way, the ways interleaved\n", ours / forked, low, high,
	    ours / spawned, ours * 1e6, forked * 1e6, n);
}

static std::vector<std::string> sim_env()
{
	std::vector<std::string> env = { "PATH=/usr/bin:/bin", "TARV_SIM_FAST=1",
		"TARV_SIM_DISPLAY_LINES=1" };
	const char *state = getenv("TARV_BENCH_STATE");

	env.push_back(std::string("TARV_SIM_STATE=") + (state ? state : "/tmp/tarv-bench.state"));
	return env;
}

static void menu_pass()
{
	const std::string prompt = menu_prompt;
	const int n = 30;
	std::vector<double> ratios, pass_ms;
	BenchTerminal s;

	for (const auto &e : sim_env())
		putenv(strdup(e.c_str()));
	if (!terminal_start(s, { TARV_MENU_SIM_BIN }, sim_env()) ||
	    !terminal_expect(s, prompt)) {
		printf("2. menu pass: could not start the menu\n");
		return;
	}
	for (int r = 0; r < ROUNDS; r++) {
		double t0 = now_s();
		for (int i = 0; i < n; i++) {
			terminal_send(s, "P\n");
			terminal_expect(s, prompt);
		}
		double ours = now_s() - t0;
		t0 = now_s();
		for (int i = 0; i < n; i++) {
			bare_command(TARV_SIM_BIN, "tarv tune menu-support 2");
			bare_command(TARV_SIM_BIN, "tarv tune menu-support 0");
			bare_command(TARV_SIM_BIN, "tarv active");
		}
		double floor = now_s() - t0;
		ratios.push_back(ours / floor);
		pass_ms.push_back(ours * 1e3 / n);
	}
	terminal_send(s, "0\n");
	terminal_finish(s);
	printf("2. menu pass: %.3f x the floor (goal <= 1.10), %.2f ms a pass\n"
	    "   choice P and its relay, configuration query, relay of the active device and\n"
	    "   the menu through a terminal vs the same three simulator runs started bare,\n"
	    "   %d rounds of %d passes\n", median(ratios), median(pass_ms), ROUNDS, n);
}

static void relay_latency()
{
	std::vector<double> samples;

	for (int i = 0; i < 21; i++) {
		int fds[2], writer;
		char c, line[64];
		size_t len = 0;

		if (pipe(fds) == -1)
			exit(1);
		pid_t host = relay_host("stamp", fds[1], &writer);
		close(fds[1]);
		if (read(fds[0], &c, 1) != 1)
			exit(1);
		long long arrived = now_ns();
		while (len < sizeof(line) - 1 && read(fds[0], &line[len], 1) == 1 &&
		    line[len] != '\n')
			len++;
		line[len] = '\0';
		samples.push_back((double)(arrived - strtoll(line, nullptr, 10)) / 1e3);
		close(fds[0]);
		close(writer);
		waitpid(host, nullptr, 0);
	}
	printf("3. relay, first byte: median %.0f us from the child's write to the reader\n"
	    "   (goal: well under the 100000 us poll interval), 21 samples\n",
	    median(samples));
}

// The floor of relaying: the same child's output through cat.
static double cat_mib()
{
	const char *argv[] = { "sh", "-c", "\"$0\" -rx mib | cat", TARV_BENCH_CHILD,
		nullptr };
	double t0 = now_s();
	int fd;
	pid_t pid = fork_piped("/bin/sh", argv, &fd);
	long long n = drain(fd);

	close(fd);
	waitpid(pid, nullptr, 0);
	return n == 1 << 20 ? now_s() - t0 : -1;
}

static double relay_mib()
{
	int fds[2], writer;
	double t0 = now_s();

	if (pipe(fds) == -1)
		exit(1);
	pid_t host = relay_host("mib", fds[1], &writer);
	close(fds[1]);
	long long n = drain(fds[0]);
	close(fds[0]);
	close(writer);
	waitpid(host, nullptr, 0);
	return n == 1 << 20 ? now_s() - t0 : -1;
}

static void relay_throughput()
{
	std::vector<double> ours, floor;

	for (int r = 0; r < 5; r++) {
		ours.push_back(relay_mib());
		floor.push_back(cat_mib());
	}
	double o = median(ours), f = median(floor);
	printf("3. relay, 1 MiB: %.2f MiB/s, cat %.1f MiB/s: %.0f x the time of cat\n"
	    "   (one byte per read and a flush per byte, so output is never held back)\n",
	    1.0 / o, 1.0 / f, o / f);
}

// Nanoseconds the process has run on a CPU, from the scheduler's count.
static long long cpu_ns(pid_t pid)
{
	std::ifstream f("/proc/" + std::to_string(pid) + "/schedstat");
	long long ns = -1;

	f >> ns;
	return ns;
}

// The floor of waiting: a child that does nothing but the same 100 ms
// select() timeouts, on no descriptor at all.
static pid_t bare_waiter()
{
	fflush(stdout);
	pid_t pid = fork();
	if (pid == 0) {
		for (int i = 0; i < 110; i++) {
			struct timeval tv = { 0, 100000 };
			select(0, nullptr, nullptr, nullptr, &tv);
		}
		_exit(0);
	}
	return pid;
}

static void waiting_cpu()
{
	int fds[2], writer;

	if (pipe(fds) == -1)
		exit(1);
	pid_t host = relay_host("silent:11", fds[1], &writer);
	pid_t floor = bare_waiter();
	close(fds[1]);
	// From the first second on, the relay does nothing but wait.
	usleep(1000000);
	long long c0 = cpu_ns(host), f0 = cpu_ns(floor);
	double t0 = now_s();
	usleep(10000000);
	long long c1 = cpu_ns(host), f1 = cpu_ns(floor);
	double wall = now_s() - t0;
	// Enter ends the showing, as an operator would end it.
	if (write(writer, "\n", 1) != 1)
		exit(1);
	drain(fds[0]);
	close(fds[0]);
	close(writer);
	waitpid(host, nullptr, 0);
	waitpid(floor, nullptr, 0);
	double cpu = (double)(c1 - c0) / 1e9, fcpu = (double)(f1 - f0) / 1e9;
	printf("4. waiting: %.4f%% of one core while a relay waits %.1f s on a silent child\n"
	    "   (goal < 0.1%%; %.2f ms of CPU for its 100 wake-ups of select()); a bare\n"
	    "   loop of the same timeouts beside it: %.4f%%, so %.2f x the floor\n",
	    100.0 * cpu / wall, wall, cpu * 1e3, 100.0 * fcpu / wall, cpu / fcpu);
}

// A kB field of /proc/PID/status or smaps_rollup.
static long proc_kb(pid_t pid, const char *file, const char *field)
{
	std::ifstream f("/proc/" + std::to_string(pid) + "/" + file);
	std::string key;
	long value;

	while (f >> key) {
		if (key == field && f >> value)
			return value;
	}
	return -1;
}

static void peak_memory()
{
	const std::string prompt = menu_prompt;
	const char *session[][2] = {
		{ "1\n", "selection now: " }, { "2\n", nullptr }, { "2\n", nullptr },
		{ "3\n", "for none): " }, { "\n", nullptr }, { "4\n", nullptr },
		{ "5\n", "for none): " }, { "123\n", nullptr }, { "6\n", "for none): " },
		{ "456\n", nullptr }, { "8\n", "for none): " }, { "77\n", nullptr },
		{ "9\n", nullptr }, { "p\n", nullptr }, { "t\n", nullptr },
		{ "w\n", nullptr }, { "?\n", nullptr },
	};
	BenchTerminal s;

	if (!terminal_start(s, { TARV_MENU_SIM_BIN }, sim_env()) ||
	    !terminal_expect(s, prompt))
		return;
	for (const auto &step : session) {
		terminal_send(s, step[0]);
		terminal_expect(s, step[1] ? step[1] : prompt);
	}
	long hwm = proc_kb(s.pid, "status", "VmHWM:");
	long anon = proc_kb(s.pid, "smaps_rollup", "Anonymous:");
	long file = proc_kb(s.pid, "smaps_rollup", "Rss:") - anon;
	terminal_send(s, "0\n");
	terminal_finish(s);
	printf("4. peak resident memory over a full session: %ld KiB (goal < 2048 KiB)\n"
	    "   at the end: %ld KiB anonymous (stack, stdio buffers, data), %ld KiB mapped\n"
	    "   from files (the program and the C library, shared with other processes)\n",
	    hwm, anon, file);
}

int main()
{
	struct utsname u;
	long cores = sysconf(_SC_NPROCESSORS_ONLN);

	uname(&u);
	printf("tarv-tune-menu benchmark on %s %s, %ld cores\n\n", u.sysname,
	    u.release, cores);
	fflush(stdout);
	// The launcher's children are reaped and prepared for as in the
	// program; the other figures wait for their own children and need the
	// default.
	if (install_child_reaper() == -1)
		return 1;
	prepare_children();
	command_overhead();
	signal(SIGCHLD, SIG_DFL);
	fflush(stdout);
	menu_pass();
	fflush(stdout);
	relay_latency();
	relay_throughput();
	fflush(stdout);
	waiting_cpu();
	peak_memory();
	return 0;
}
