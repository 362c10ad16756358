// A screen that cannot take output and input that cannot be read: a
// non-blocking terminal stopped by ^S waits, for messages too, a standard
// output that fails ends the run before anything more is sent, a failed
// read is told, and a prompt on a non-blocking terminal sleeps.
#include "../support/proc_watch.h"
#include "../support/texts.h"
#include "../support/timing.h"
#include "../support/world.h"

#include <fcntl.h>
#include <time.h>
#include <unistd.h>

#include <string>
#include <vector>

using Commands = std::vector<std::string>;

static void pause_ms(int ms)
{
	struct timespec ts = { ms / 1000, (ms % 1000) * 1000000L };

	nanosleep(&ts, nullptr);
}

// True once the server has had count commands and pid, with no child left,
// has slept at two readings 50 ms apart: settled, whether it waits to write
// or to read.
static bool settled(const World &w, pid_t pid, size_t count, int ms = 10000)
{
	int asleep = 0;

	for (int waited = 0; waited < bound_ms(ms); waited += 50, pause_ms(50)) {
		if (world_commands(w).size() == count && count_children_of(pid) == 0 &&
		    state_of(pid) == 'S')
			asleep++;
		else
			asleep = 0;
		if (asleep == 2)
			return true;
	}
	return false;
}

// A terminal stopped or non-blocking, and a read that fails.
class StalledTerminalTest : public EveryServerTest {};

// The operator stops the terminal with ^S and chooses 5: the console's
// readback cannot be shown yet. After ^Q it and the prompt are there, and
// the level typed after them is the one set.
TEST_P(StalledTerminalTest, AStoppedNonBlockingTerminalShowsEverythingAfterItGoesOn)
{
	LaunchState launch;
	launch.nonblocking = true;
	ASSERT_NO_FATAL_FAILURE(start({}, launch));
	EXPECT_NEXT(sample_menu());
	send("\x13");
	send("5\n");
	ASSERT_TRUE(settled(world, pty.pid, 3));
	pty_drain(pty, 200);
	EXPECT_EQ(pty_rest(pty), "");
	send("\x11");
	EXPECT_NEXT("Current Rx squelch level of [radio1]: 350\n" + SQUELCH_PROMPT);
	// The terminal's flags are the shell's too: still non-blocking.
	int flags = file_flags_of(pty.pid, 1);
	EXPECT_NE(flags, -1);
	EXPECT_NE(flags & O_NONBLOCK, 0);
	send("250\n");
	EXPECT_NEXT("Rx squelch level of [radio1] set to 250\n");
	EXPECT_NEXT(sample_menu());
	leave();
	EXPECT_EQ(world_commands(world), (Commands{ CONFIG, ACTIVE, SQUELCH,
	    SQUELCH + "250", CONFIG, ACTIVE }));
	EXPECT_EQ(world_stderr(world), NOTE_UNSAVED);
}

// Standard error is the same stopped terminal when the operator leaves
// with a level set but not saved: the note waits for ^Q and then shows
// whole, and the run still ends with 0.
TEST_P(StalledTerminalTest, AMessageOnAStoppedNonBlockingTerminalShowsAfterItGoesOn)
{
	LaunchState launch;
	launch.nonblocking = true;
	launch.stderr_on_terminal = true;
	ASSERT_NO_FATAL_FAILURE(start({}, launch));
	EXPECT_NEXT(sample_menu());
	send("5\n");
	EXPECT_NEXT("Current Rx squelch level of [radio1]: 350\n" + SQUELCH_PROMPT);
	send("250\n");
	EXPECT_NEXT("Rx squelch level of [radio1] set to 250\n");
	EXPECT_NEXT(sample_menu());
	send("\x13");
	send("0\n");
	ASSERT_TRUE(settled(world, pty.pid, 6));
	pty_drain(pty, 200);
	EXPECT_EQ(pty_rest(pty), "");
	send("\x11");
	EXPECT_NEXT(NOTE_UNSAVED);
	EXPECT_EQ(exit_status(), 0);
	EXPECT_EQ(pty_rest(pty), "");
	EXPECT_EQ(world_commands(world), (Commands{ CONFIG, ACTIVE, SQUELCH,
	    SQUELCH + "250", CONFIG, ACTIVE }));
	EXPECT_EQ(world_stderr(world), "");
}

// A busy retry in place of the wait would burn a core here.
TEST_P(StalledTerminalTest, APromptOnANonBlockingTerminalSleepsUntilInputComes)
{
	LaunchState launch;
	launch.nonblocking = true;
	ASSERT_NO_FATAL_FAILURE(start({}, launch));
	EXPECT_NEXT(sample_menu());
	long long before = cpu_ticks_of(pty.pid);
	pause_ms(1000);
	long long after = cpu_ticks_of(pty.pid);
	ASSERT_NE(before, -1);
	ASSERT_NE(after, -1);
	EXPECT_LT((double)(after - before) / (double)sysconf(_SC_CLK_TCK), 0.1);
	leave();
	EXPECT_EQ(world_stderr(world), "");
}

// A standard output that fails, on the simulator alone.
class FailedScreenTest : public SimWorldTest {};

// Standard output fails at once, or part way into the squelch prompt; the
// lines waiting on standard input would set e250 and key the transmitter.
// Whatever the signals' dispositions, the program is not killed: it says
// why and ends with 255, and sends nothing after the failed write.
TEST_F(FailedScreenTest, AScreenThatFailsEndsTheRunBeforeAnythingMoreIsSent)
{
	const std::string input = "\n5\n\n250\nt\n6\n\n\n0\n";
	const std::string full = "Error: cannot write to standard output: "
	    "No space left on device\n";
	const std::string broken = "Error: cannot write to standard output: "
	    "Broken pipe\n";
	const std::string too_large = "Error: cannot write to standard output: "
	    "File too large\n";
	// Where the file fills: ten bytes into the squelch prompt.
	const long long partway = (long long)cut_pass().size() + 10;
	const long long at_limit = 4096;
	// The rows that write to a file name it "out", in the world's folder.
	struct Case {
		const char *what;
		LaunchState launch;
		long long prefill;	// bytes already in the file; -1: no file
		std::string error;
		Commands commands;
	};
	auto with = [](auto set) {
		LaunchState l;

		set(l);
		return l;
	};
	const Case cases[] = {
		{ "/dev/full", with([](LaunchState &l) { l.stdout_path = "/dev/full"; }),
		    -1, full, { CONFIG } },
		{ "reader gone, SIGPIPE ignored", with([](LaunchState &l) {
		    l.stdout_reader_gone = true;
		    l.ignore_sigpipe = true; }), -1, broken, { CONFIG } },
		{ "reader gone, SIGPIPE at its default", with([](LaunchState &l) {
		    l.stdout_reader_gone = true; }), -1, broken, { CONFIG } },
		{ "a file at its limit, SIGXFSZ ignored", with([&](LaunchState &l) {
		    l.stdout_path = "out";
		    l.stdout_append = true;
		    l.file_size_limit = at_limit;
		    l.ignore_sigxfsz = true; }), at_limit, too_large, { CONFIG } },
		{ "a file at its limit, SIGXFSZ at its default", with([&](LaunchState &l) {
		    l.stdout_path = "out";
		    l.stdout_append = true;
		    l.file_size_limit = at_limit; }), at_limit, too_large, { CONFIG } },
		{ "a file filled at the squelch prompt", with([&](LaunchState &l) {
		    l.stdout_path = "out";
		    l.file_size_limit = partway; }), 0, too_large,
		    { CONFIG, ACTIVE, SQUELCH } },
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.what);
		const std::string out_file = world.dir + "/out";
		LaunchState launch = c.launch;

		if (launch.stdout_path == "out")
			launch.stdout_path = out_file;
		if (c.prefill >= 0) {
			int fd = open(out_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);

			ASSERT_NE(fd, -1);
			ASSERT_EQ(ftruncate(fd, c.prefill), 0);
			close(fd);
		}
		PipedRun r = world_run_piped(world, STDIN_PIPE, input, {}, launch);

		EXPECT_EQ(r.status, 255);
		EXPECT_EQ(r.err, c.error);
		EXPECT_EQ(r.out, "");
		EXPECT_EQ(world_commands(world), c.commands);
		if (c.prefill == 0) {
			EXPECT_EQ(read_file(out_file), (cut_pass() + SQUELCH_PROMPT).substr(0,
			    (size_t)partway));
		}
		ASSERT_NO_FATAL_FAILURE(renew());
	}
}

// Reads that fail rather than end: standard input open for writing only,
// as nohup leaves it, a folder, and a background job that ignores SIGTTIN.
// Each is told once, and ends the program with 255: a failure, never the
// operator leaving, even with nothing changed.
TEST_P(StalledTerminalTest, AFailedReadIsToldAndEndsWith255)
{
	const struct {
		StdinKind kind;
		std::string cause;
	} cases[] = {
		{ STDIN_WRITE_ONLY, "Bad file descriptor" },
		{ STDIN_DIRECTORY, "Is a directory" },
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.cause);
		PipedRun r = world_run_piped(world, c.kind, "");

		EXPECT_EQ(r.status, 255);
		EXPECT_EQ(r.out, cut_pass());
		EXPECT_EQ(r.err, READ_FAILED + c.cause + "\n");
		EXPECT_EQ(world_commands(world), (Commands{ CONFIG, ACTIVE }));
		ASSERT_NO_FATAL_FAILURE(renew());
	}

	// Job control puts the menu in a process group of its own, not the
	// terminal's: its reads fail with EIO, its writes still show.
	ASSERT_NO_FATAL_FAILURE(start({ "/bin/bash", "-c",
	    "set -m; trap '' TTIN; \"$0\" & set +m; wait $!", world_menu_bin(world) }));
	EXPECT_NEXT(sample_menu());
	EXPECT_EQ(exit_status(), 255);
	EXPECT_EQ(pty_rest(pty), "");
	EXPECT_EQ(world_stderr(world), READ_FAILED + "Input/output error\n");
	EXPECT_EQ(world_commands(world), (Commands{ CONFIG, ACTIVE }));
}

INSTANTIATE_BACKENDS(StalledTerminalTest);
