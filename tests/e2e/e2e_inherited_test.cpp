// What the menu inherits, against every server: standard descriptors
// closed, SIGPIPE and SIGXFSZ ignored, signals blocked, stray descriptors. The server's
// console must start clean whatever the menu got, and answers still arrive.
#include "../support/proc_watch.h"
#include "../support/texts.h"
#include "../support/timing.h"
#include "../support/world.h"

#include <signal.h>
#include <time.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

using Commands = std::vector<std::string>;

static void pause_ms(int ms)
{
	struct timespec ts = { 0, ms * 1000000L };

	nanosleep(&ts, nullptr);
}

// True once the server has had count commands and pid waits in a read of
// its standard input: at the prompt after them, not in a relay, whose wait
// is a select(). The screen may go nowhere, so it cannot tell.
static bool at_prompt(const World &w, pid_t pid, size_t count, int ms = 10000)
{
	for (int waited = 0; waited < bound_ms(ms); waited += 10, pause_ms(10)) {
		std::ifstream f("/proc/" + std::to_string(pid) + "/syscall");
		std::string call, fd;

		if (world_commands(w).size() == count && f >> call >> fd &&
		    call == "0" && fd == "0x0")
			return true;
	}
	return false;
}

// Handlers in the real server still playing slow output, once that count
// has fallen to 0 or ms have passed.
static std::string streams_after(int ms)
{
	std::string n;

	for (int waited = 0; waited <= ms; waited += 20, pause_ms(20))
		if ((n = real_server->rx("tarv test streams")) == "0\n")
			break;
	return n;
}

// What the menu inherited, and the clean start of its consoles.
class InheritedStateTest : public EveryServerTest {};

// The menu reads its standard input from the terminal in every row; what
// it writes may go nowhere. At each step it is known to wait at a prompt.
TEST_P(InheritedStateTest, TheConsoleStartsCleanWhateverTheMenuInherited)
{
	SKIP_UNDER_EMULATION("/proc shows the emulator's descriptors, signals "
	    "and program in place of the console's");
	const std::vector<int> strays = { 57, 91 };
	const unsigned long long defaults = (1ULL << (SIGPIPE - 1)) |
	    (1ULL << (SIGXFSZ - 1));
	struct Case {
		const char *what;
		std::vector<int> closed, strays;
	} const cases[] = {
		{ "0, 1 and 2 open", {}, strays },
		{ "1 closed", { 1 }, strays },
		{ "2 closed", { 2 }, strays },
		{ "1 and 2 closed", { 1, 2 }, strays },
		// The first numbers, as "exec 3<file" in a wrapper leaves them.
		{ "3 open", {}, { 3 } },
		{ "3, 4 and 5 open", {}, { 3, 4, 5 } },
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.what);
		LaunchState launch;
		launch.ignore_sigpipe = true;
		launch.ignore_sigxfsz = true;
		launch.block_signals = true;
		launch.stray_fds = c.strays;
		launch.closed_fds = c.closed;
		launch.cwd = world.dir;
		ASSERT_NO_FATAL_FAILURE(start({}, launch));
		ASSERT_TRUE(at_prompt(world, pty.pid, 2));
		send("3\n");
		// The level display runs until Enter: its console is the child.
		ProcState child = child_state_of(pty.pid);
		ASSERT_TRUE(child.found);
		EXPECT_EQ(child.cwd, "/");
		EXPECT_EQ(child.blocked, 0ULL);
		EXPECT_EQ(child.ignored & defaults, 0ULL);
		// No stray, whatever its number: the real console has opened its
		// connection to the server, 3, which a stray kept would push on.
		const std::vector<int> own = world.backend == BACKEND_SIM ?
		    std::vector<int>{ 0, 1, 2 } : std::vector<int>{ 0, 1, 2, 3 };
		EXPECT_EQ(child.fds, own);
		send("\n");
		ASSERT_TRUE(at_prompt(world, pty.pid, 4));
		// SIGPIPE at its default again: the console died at its next
		// write, and the server's handler saw it hang up.
		if (world.backend == BACKEND_ASTERISK) {
			EXPECT_EQ(streams_after(5000), "0\n");
		}
		send("\n");
		ASSERT_TRUE(at_prompt(world, pty.pid, 6));
		// SIGCHLD was blocked too: every child has still been collected.
		EXPECT_TRUE(session_shrinks_to(pty.pid, 1));
		send("0\n");
		EXPECT_EQ(exit_status(), 0);
		if (std::find(c.closed.begin(), c.closed.end(), 2) == c.closed.end()) {
			EXPECT_EQ(world_stderr(world), "");
		}
		EXPECT_EQ(world_commands(world), (Commands{ CONFIG, ACTIVE,
		    LEVEL_DISPLAY, RX_VOICE, CONFIG, ACTIVE }));
		ASSERT_NO_FATAL_FAILURE(renew());
	}
}

// Without standard input the menu reads /dev/null in its place: the
// configuration still arrives, the display of the active device ends at
// once, and the menu's first read ends it with 0. No pipe of ours may take
// a standard descriptor's number, or the menu would read its own pipe.
TEST_P(InheritedStateTest, StandardInputClosedAtStartIsTheEndOfInput)
{
	SKIP_UNDER_EMULATION("the emulator holds the menu's program open on the "
	    "lowest free descriptor, a closed 0");
	const std::string cut = cut_pass();
	struct Case {
		std::vector<int> closed;
		std::string screen;
	} const cases[] = {
		{ { 0 }, cut }, { { 0, 1 }, "" }, { { 0, 2 }, cut }, { { 0, 1, 2 }, "" },
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.closed.size() * 10 + c.closed.back());
		LaunchState launch;
		launch.closed_fds = c.closed;
		ASSERT_NO_FATAL_FAILURE(start({}, launch));
		EXPECT_EQ(exit_status(), 0);
		EXPECT_EQ(pty.screen, c.screen);
		EXPECT_EQ(world_stderr(world), "");
		EXPECT_EQ(world_commands(world), (Commands{ CONFIG, ACTIVE }));
		ASSERT_NO_FATAL_FAILURE(renew());
	}
}

INSTANTIATE_BACKENDS(InheritedStateTest);
