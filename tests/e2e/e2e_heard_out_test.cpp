// Consoles heard out to their end: one slow to start that warns after the
// menu's wait still sends its command, the menu goes on or leaves without
// waiting for a showing, the wait holds its bound whatever a console
// writes, and a command that never got through is named however its
// showing ended.
#include "../support/proc_watch.h"
#include "../support/texts.h"
#include "../support/timing.h"
#include "../support/world.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

using Commands = std::vector<std::string>;

class HeardOutTest : public SimWorldTest {
protected:
	// The world's mark, which its menu and every console of it carry.
	std::string mark() const { return "TARV_WORLD=" + world.dir; }
};

// The commands received but one, in order, and where that one came: after
// the command before it, however late.
static void expect_late(const Commands &got, const Commands &expected, const std::string &late,
    const std::string &after)
{
	auto at = std::find(got.begin(), got.end(), late);
	ASSERT_NE(at, got.end()) << late << " never reached the server";
	EXPECT_EQ(std::count(got.begin(), got.end(), late), 1);
	EXPECT_NE(std::find(got.begin(), at, after), at) << late << " came before " << after;
	Commands rest = got;
	rest.erase(rest.begin() + (at - got.begin()));
	EXPECT_EQ(rest, expected);
}

// A console that sleeps, then warns, then sends its command, cut before it
// wrote a byte: the menu's wait runs out (told), yet the console is heard
// out, so it still sends its command, also when the operator leaves while
// it sleeps, and the note at leaving says what may be unsaved.
TEST_F(HeardOutTest, ASlowConsoleCutBeforeItWarnedStillSendsItsCommand)
{
	const std::string squelch_shown = NO_CONFIG + "\nCurrent Rx squelch level of "
	    "[radio1]: 350\n" + SQUELCH_PROMPT;
	const std::string menu = warned(sample_menu());
	// Past the menu's wait at any speed; past the wait at leaving too.
	const int past_one = bound_ms(2000), past_both = bound_ms(4000);
	const struct Case {
		const char *what;
		std::string slow;		// the command slow to start
		int sleep_ms;
		bool leave_at_once;		// 0 as soon as the menu is back
		std::string err;		// after the warning told once
	} cases[] = {
		{ "a set", SQUELCH + "250", past_one, false,
		    still_running(SQUELCH + "250") + NOTE_UNSAVED },
		{ "a set, left at once", SQUELCH + "250", past_both, true,
		    still_running(SQUELCH + "250") + note_change_in_doubt(SQUELCH + "250") },
		{ "a W", WRITE_PARAMS, past_one, false, still_running(WRITE_PARAMS) },
		{ "a W, left at once", WRITE_PARAMS, past_both, true,
		    still_running(WRITE_PARAMS) + note_save_in_doubt(WRITE_PARAMS) },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.what);
		Commands expected = { CONFIG, ACTIVE };

		world.faults = c.slow + "=slow:" + std::to_string(c.sleep_ms);
		world.extra_env.push_back("TARV_SIM_LIFETIME=" +
		    std::to_string(c.sleep_ms / 1000 + 10));
		ASSERT_NO_FATAL_FAILURE(start_warned());
		EXPECT_NEXT(menu);
		if (c.slow == WRITE_PARAMS) {
			send("W\n\n");
		} else {
			send("5\n");
			EXPECT_NEXT(squelch_shown);
			send("250\n\n");
			expected.push_back(SQUELCH);
		}
		EXPECT_NEXT(menu);
		// Else its end is in the menu's hands before the operator leaves.
		if (!c.leave_at_once) {
			ASSERT_TRUE(live_children_drop_to(pty.pid, 0, c.sleep_ms + 10000));
		}
		leave();
		expected.insert(expected.end(), { CONFIG, ACTIVE });
		EXPECT_EQ(world_stderr(world), WARNED_NO_CONFIG + c.err);
		// Heard out past the menu's end when it left at once.
		ASSERT_TRUE(env_holders_gone(mark(), c.sleep_ms + 10000));
		expect_late(world_commands(world), expected, c.slow,
		    c.slow == WRITE_PARAMS ? ACTIVE : SQUELCH);
		ASSERT_NO_FATAL_FAILURE(renew());
	}
}

// A set whose console was still in doubt when W began reaches the server
// while W's console runs: W did not save it, and leaving says so.
TEST_F(HeardOutTest, ASetThatReachesTheServerAfterAWBeganIsNotedAtLeaving)
{
	const std::string late = SQUELCH + "250";
	const std::string saved = "Parameters of Tarv device [radio1] saved";
	const std::string gate = world.dir + "/gate";
	const int sleep_ms = bound_ms(2500);
	const std::string menu = warned(sample_menu());

	world.faults = late + "=slow:" + std::to_string(sleep_ms) + ";" +
	    WRITE_PARAMS + "=gated:" + saved;
	world.extra_env.push_back("TARV_SIM_GATE=" + gate);
	world.extra_env.push_back("TARV_SIM_LIFETIME=" + std::to_string(sleep_ms / 1000 + 20));
	ASSERT_NO_FATAL_FAILURE(start_warned());
	EXPECT_NEXT(menu);
	send("5\n");
	ASSERT_TRUE(pty_expect(pty, SQUELCH_PROMPT));
	send("250\n\n");
	EXPECT_NEXT(menu);
	send("W\n");
	// The set's console ends while W's console waits at its gate.
	ASSERT_TRUE(pty_expect(pty, NO_CONFIG + "\n"));
	ASSERT_TRUE(live_children_drop_to(pty.pid, 1, sleep_ms + 10000));
	int fd = open(gate.c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0644);
	ASSERT_GE(fd, 0);
	close(fd);
	EXPECT_NEXT(saved + "\n");
	EXPECT_NEXT(menu);
	leave();
	EXPECT_EQ(world_stderr(world), WARNED_NO_CONFIG + still_running(late) + NOTE_UNSAVED);
	expect_late(world_commands(world), { CONFIG, ACTIVE, SQUELCH, CONFIG, ACTIVE,
	    WRITE_PARAMS, CONFIG, ACTIVE }, late, WRITE_PARAMS);
}

// A console that goes on writing, a byte now and then, what may still be
// the start of a warning of its own does not hold the menu past its wait:
// the menu is back while the console still writes.
TEST_F(HeardOutTest, TheWaitHoldsItsBoundForAConsoleThatWrites)
{
	world.faults = PRINT_PARAMS + "=drip:Unable to access the running directory";
	world.extra_env.push_back("TARV_SIM_LIFETIME=60");
	start();
	EXPECT_NEXT(sample_menu());
	send("P\n\n");
	ASSERT_TRUE(pty_expect(pty, sample_menu()));
	EXPECT_GE(count_live_children_of(pty.pid), 1) << "the menu waited for its end";
	leave();
	EXPECT_EQ(world_stderr(world), still_running(PRINT_PARAMS));
}

// The first showing cut while its console is silent, and then 0: the menu
// leaves at once, with no wait and no warning, and the console lives on.
TEST_F(HeardOutTest, NoWaitBeforeLeaving)
{
	world.faults = ACTIVE + "=silent";
	world.extra_env.push_back("TARV_SIM_LIFETIME=120");
	start();
	send("\n0\n");
	// Its end alone, not the world's settling after it.
	EXPECT_EQ(pty_wait_exit(pty, 10000), 0);
	// After the keys' echo, the pass whose showing they cut.
	ASSERT_GE(pty.screen.size(), cut_pass().size());
	EXPECT_EQ(pty.screen.substr(pty.screen.size() - cut_pass().size()), cut_pass());
	EXPECT_EQ(world_stderr(world), "");
	EXPECT_FALSE(env_holders_gone(mark(), 0)) << "its console was not heard out";
}

// A script's W or set whose console complains after its showing ended, at
// once on a pipe or a file: it is named, and the run still ends with 0.
TEST_F(HeardOutTest, AComplaintAfterAPipedShowingIsNamed)
{
	const struct Case {
		StdinKind kind;
		std::string script, refused;
		Commands sent;
	} cases[] = {
		{ STDIN_PIPE, "\nW\n0\n", WRITE_PARAMS, { CONFIG, ACTIVE, CONFIG, ACTIVE } },
		{ STDIN_FILE, "\nW\n0\n", WRITE_PARAMS, { CONFIG, ACTIVE, CONFIG, ACTIVE } },
		{ STDIN_PIPE, "\n5\n250\n0\n", SQUELCH + "250",
		    { CONFIG, ACTIVE, SQUELCH, CONFIG, ACTIVE } },
		{ STDIN_FILE, "\n5\n250\n0\n", SQUELCH + "250",
		    { CONFIG, ACTIVE, SQUELCH, CONFIG, ACTIVE } },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.refused + (c.kind == STDIN_PIPE ? " from a pipe" : " from a file"));
		world.faults = c.refused + "=refuse:" + std::to_string(bound_ms(200));
		PipedRun run = world_run_piped(world, c.kind, c.script);
		EXPECT_EQ(run.status, 0);
		// The console complains after a moment; one slower to start than
		// the menu's wait is also said to be still running first.
		const std::string named = did_not_reach(c.refused, unable_to_connect(world));
		EXPECT_TRUE(run.err == named || run.err == still_running(c.refused) + named)
		    << run.err;
		EXPECT_EQ(world_commands(world), c.sent);
		ASSERT_NO_FATAL_FAILURE(renew());
	}
}
