// The harness itself: the launch states a test gives a program, piped runs
// without a terminal, and what a child inherited as /proc tells it.
#include "../support/proc_watch.h"
#include "../support/timing.h"
#include "../support/world.h"

#include <limits.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <time.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

static unsigned long long bit(int sig)
{
	return 1ULL << (sig - 1);
}

// The program through which the kernel runs process pid, started on
// program, when it is another one, an emulator, or "".
static std::string runner_of(pid_t pid, const char *program)
{
	char real[PATH_MAX];
	std::string runs = tarv_link_of("/proc/" + std::to_string(pid) + "/exe");

	return realpath(program, real) == nullptr || runs == real ? "" : runs;
}

// The lines of text, in order.
static std::vector<std::string> sorted_lines(const std::string &text)
{
	std::vector<std::string> lines;
	std::istringstream in(text);

	for (std::string line; std::getline(in, line);)
		lines.push_back(line);
	std::sort(lines.begin(), lines.end());
	return lines;
}

// The harness's launch states and piped runs.
class HarnessTest : public SimWorldTest {};

TEST_F(HarnessTest, ALaunchStateIsWhatTheProgramStartsWith)
{
	const std::string locked = world.dir + "/locked";
	const unsigned long long blocked = bit(SIGCHLD) | bit(SIGPIPE) | bit(SIGINT) |
	    bit(SIGTERM) | bit(SIGHUP);
	LaunchState all;
	all.cwd = locked;
	all.ignore_sigpipe = true;
	all.ignore_sigxfsz = true;
	all.block_signals = true;
	all.stray_fds = { 3, 7, 9 };
	LaunchState closed;
	closed.closed_fds = { 0, 2 };

	ASSERT_EQ(mkdir(locked.c_str(), 0700), 0);
	EXPECT_FALSE(child_state_of(getpid(), 100).found);
	PtySession p;
	ASSERT_TRUE(pty_start(p, { "/bin/sleep", "20" }, world_env(world),
	    world.dir + "/stderr"));
	ProcState plain = child_state_of(getpid());
	// Where /bin/sleep itself is emulated, as in a foreign Debian tree, the
	// emulator holds the program open on the lowest free descriptor and
	// keeps signal dispositions of its own.
	const std::string emulator_of_sleep = runner_of(p.pid, "/bin/sleep");
	const bool hidden = !emulator_of_sleep.empty();
	pty_close(p);
	ASSERT_TRUE(plain.found);
	if (!hidden) {
		EXPECT_EQ(plain.fds, (std::vector<int>{ 0, 1, 2 }));
	}
	char here[4096];
	ASSERT_NE(getcwd(here, sizeof(here)), nullptr);
	EXPECT_EQ(plain.cwd, here);

	ASSERT_TRUE(pty_start(p, { "/bin/sleep", "20" }, world_env(world),
	    world.dir + "/stderr", all));
	ProcState got = child_state_of(getpid());
	pty_close(p);
	ASSERT_TRUE(got.found);
	EXPECT_EQ(got.cwd, locked);
	if (!hidden) {
		EXPECT_EQ(got.fds, (std::vector<int>{ 0, 1, 2, 3, 7, 9 }));
		EXPECT_EQ(got.blocked, plain.blocked | blocked);
		EXPECT_EQ(got.ignored, plain.ignored | bit(SIGPIPE) | bit(SIGXFSZ));
	}

	ASSERT_TRUE(pty_start(p, { "/bin/sleep", "20" }, world_env(world),
	    world.dir + "/stderr", closed));
	got = child_state_of(getpid());
	pty_close(p);
	if (!hidden) {
		EXPECT_EQ(got.fds, (std::vector<int>{ 1 }));
		EXPECT_EQ(got.blocked, plain.blocked);
		EXPECT_EQ(got.ignored, plain.ignored);
	}

	// What the program says on standard error is lost once 2 is closed.
	for (bool close_2 : { false, true }) {
		ASSERT_TRUE(pty_start(p, { "/bin/sleep", "x" }, world_env(world),
		    world.dir + "/stderr", close_2 ? closed : LaunchState()));
		EXPECT_EQ(pty_wait_exit(p), 1);
		pty_close(p);
		EXPECT_EQ(world_stderr(world).empty(), close_2) << world_stderr(world);
	}
	if (hidden) {
		GTEST_SKIP() << "/bin/sleep runs under " << emulator_of_sleep <<
		    ", which shows its own descriptors and signal dispositions "
		    "in /proc; the native run proves them";
	}
}

TEST_F(HarnessTest, APipedRunFeedsItsInputAndCapturesBothStreams)
{
	const std::string mebibyte(1 << 20, 'm');
	const std::string tty_check = "cat; if (exec 3</dev/tty) 2>/dev/null; "
	    "then echo terminal; else echo none; fi";
	struct Case {
		std::vector<std::string> argv;
		std::string input, out, err;
		StdinKind kind;
		int status;
	};
	std::string env;
	for (const std::string &e : world_env(world))
		env += e + "\n";
	const Case cases[] = {
		{ { "/bin/cat" }, "hello\n", "hello\n", "", STDIN_PIPE, 0 },
		// Fed while it is read, so neither side waits on the other.
		{ { "/bin/cat" }, mebibyte, mebibyte, "", STDIN_PIPE, 0 },
		{ { "/bin/sh", "-c", "cat; echo err >&2; exit 3" }, "line\n", "line\n",
		    "err\n", STDIN_FILE, 3 },
		{ { "/bin/sh", "-c", tty_check }, "ignored", "none\n", "", STDIN_DEVNULL, 0 },
		{ { "/bin/sh", "-c", tty_check }, "", "none\n", "", STDIN_PIPE, 0 },
		// The environment in any order: no promise is made of it, and
		// qemu-user hands it over reversed.
		{ { "/usr/bin/env" }, "", env, "", STDIN_DEVNULL, 0 },
	};

	for (const Case &c : cases) {
		SCOPED_TRACE(c.argv.back());
		PipedRun r = world_run_piped(world, c.kind, c.input, c.argv);

		EXPECT_EQ(r.out.size(), c.out.size());
		if (c.argv.back() == "/usr/bin/env") {
			EXPECT_EQ(sorted_lines(r.out), sorted_lines(c.out));
		} else {
			EXPECT_TRUE(r.out == c.out) << r.out.substr(0, 200);
		}
		EXPECT_EQ(r.err, c.err);
		EXPECT_EQ(r.status, c.status);
	}
	LaunchState there;
	there.cwd = world.dir;
	EXPECT_EQ(world_run_piped(world, STDIN_DEVNULL, "", { "/bin/pwd" }, there).out,
	    world.dir + "\n");
}

TEST_F(HarnessTest, APipedRunThatOverstaysIsKilledWithWhatItSaid)
{
	int64_t t0 = mono_ms();

	// Its child holds the pipes too; the whole session is killed.
	PipedRun r = world_run_piped(world, STDIN_DEVNULL, "",
	    { "/bin/sh", "-c", "echo started; sleep 30 & sleep 30" }, {}, 300);
	int64_t took = mono_ms() - t0;
	EXPECT_EQ(r.status, -1);
	EXPECT_EQ(r.out, "started\n");
	EXPECT_LT(took, bound_ms(3000));
}
