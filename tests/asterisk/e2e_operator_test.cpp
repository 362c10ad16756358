// The menu as operators run it against a real Asterisk: not root, from a
// folder they cannot read, without the console's configuration, and with
// every console slot of the server taken.
#include "../support/proc_watch.h"
#include "../support/texts.h"
#include "../support/timing.h"
#include "../support/world.h"

#include <signal.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

using Commands = std::vector<std::string>;

static void sleep_ms(int ms)
{
	struct timespec pause = { ms / 1000, (ms % 1000) * 1000000L };

	nanosleep(&pause, nullptr);
}

// Waits up to ms for the world's standard error to be text.
static bool stderr_becomes(const World &w, const std::string &text, int ms)
{
	for (int waited = 0; waited < ms; waited += 20) {
		if (world_stderr(w) == text)
			return true;
		sleep_ms(20);
	}
	return world_stderr(w) == text;
}

// Waits up to ms, stretched under emulation, for done to hold.
static bool comes_true(const std::function<bool()> &done, int ms)
{
	for (int waited = 0; !done(); waited += 5) {
		if (waited >= bound_ms(ms))
			return false;
		sleep_ms(5);
	}
	return true;
}

class OperatorTest : public WorldTest {
protected:
	Backend backend() const override { return BACKEND_ASTERISK; }

	// Types text while every console slot is held, so that the console it
	// starts is refused. The server is stopped until the menu is, so the
	// menu sees that console end only once the slots are free again, and
	// its next command finds one.
	void type_refused(const std::string &text)
	{
		const pid_t menu = pty.pid;
		HeldConsoles held;
		std::string why;

		ASSERT_TRUE(comes_true([menu] { return count_live_children_of(menu) == 0; },
		    5000)) << "a console of the menu still runs";
		// A console's slot comes free only after the server has closed its
		// descriptors, some time after the console itself is gone.
		const pid_t server = world.server.pid;
		const int server_fds = count_fds_of(server);
		ASSERT_TRUE(asterisk_hold_consoles(held, 128, why)) << why;
		ASSERT_TRUE(asterisk_freeze(world.server, why)) << why;
		send(text);
		// Bounds far past what it takes: on two busy cores beside the
		// other real-server tests, a start has taken more than 5 s.
		bool started = comes_true([menu] { return count_live_children_of(menu) == 1; },
		    60000);
		int children = count_live_children_of(menu);
		char menu_state = state_of(menu);
		ASSERT_EQ(kill(menu, SIGSTOP), 0);
		bool stopped = comes_true([menu] { return state_of(menu) == 'T'; }, 60000);
		char server_state = state_of(world.server.pid);
		ASSERT_EQ(kill(world.server.pid, SIGCONT), 0);
		ASSERT_TRUE(started) << "the menu started no console: it has " << children
		    << " live children, its state " << menu_state << ", the server's "
		    << server_state;
		ASSERT_TRUE(stopped);
		// Refused, the console ends; the menu, stopped, has not seen it yet.
		EXPECT_TRUE(comes_true([menu] { return count_live_children_of(menu) == 0; },
		    10000));
		asterisk_free_consoles(held);
		EXPECT_TRUE(comes_true([] { return !asterisk_rx("core show version").empty(); },
		    10000)) << "no console slot came free";
		// Every slot free again, that one's too, before the menu goes on.
		EXPECT_TRUE(comes_true([server, server_fds] { return count_fds_of(server) <= server_fds; },
		    10000)) << "the server holds " << count_fds_of(server) << " descriptors, "
		    << server_fds << " before the consoles were held";
		ASSERT_EQ(kill(menu, SIGCONT), 0);
	}

	// Expects the screen to go on with before, what the refused console
	// printed, then menu. The console printed nothing past before, or its
	// complaint of the server's hang-up; complained tells which.
	void next_after_refused(const std::string &before, const std::string &menu,
	    bool &complained)
	{
		const size_t from = pty.cursor;

		ASSERT_TRUE(pty_expect(pty, menu)) << pty_rest(pty) << world_stderr(world);
		const std::string shown = pty.screen.substr(from, pty.cursor - from);
		complained = shown == before + BROKEN_PIPE + "\n" + menu;
		if (!complained) {
			ASSERT_EQ(shown, before + menu);
		}
	}

	// A folder that only root may enter, to start the menu from.
	std::string closed_folder()
	{
		std::string d = world.dir + "/closed";

		EXPECT_EQ(mkdir(d.c_str(), 0700), 0) << d;
		return d;
	}
};

// Where the checkout lies, where the operator stands: neither matters, as
// each console runs from "/". Refused, the operator is told so plainly.
TEST_F(OperatorTest, TheFolderTheMenuStartsFromDoesNotMatter)
{
	LaunchState launch;

	launch.cwd = closed_folder();
	start(as_operator(world_menu_copy(world)), launch);
	EXPECT_NEXT(sample_menu());
	leave();
	EXPECT_EQ(world_stderr(world), "");
	EXPECT_EQ(world_commands(world), (Commands{ CONFIG, ACTIVE }));
}

TEST_F(OperatorTest, ARefusedUserInAClosedFolderIsToldWhy)
{
	LaunchState launch;

	launch.cwd = closed_folder();
	start(as_refused_user(world_menu_copy(world)), launch);
	EXPECT_EQ(exit_status(), 255);
	EXPECT_EQ(pty.screen, "");
	EXPECT_EQ(world_stderr(world), config_parse_error(unable_to_connect(world),
	    HINT_NOT_CONNECTED));
}

// The console warns first that it takes its built-in defaults: the first
// query passes the warning on to standard error, the rest see it unchanged
// and say nothing more; each reads the answer after it, and each shown
// command's output starts with it.
TEST_F(OperatorTest, AnOperatorWhoCannotReadTheConsolesConfigurationGetsTheMenu)
{
	const std::string &warning = NO_CONFIG;
	const std::string menu = sample_menu();
	std::string why;

	ASSERT_NO_FATAL_FAILURE(world_serve(world));
	ASSERT_TRUE(asterisk_hide_console_config(why)) << why;
	start(as_operator(world_menu_copy(world)));
	EXPECT_NEXT("\n" + warning + "\n" + menu.substr(1));
	send("P\n");
	EXPECT_NEXT(warning + "\nParameters of Tarv device [radio1]:\n");
	ASSERT_TRUE(pty_expect(pty, "\n" + warning + "\n" + menu.substr(1)));
	leave();
	EXPECT_EQ(world_stderr(world), asterisk_warned(warning));
	EXPECT_EQ(world_commands(world), (Commands{ CONFIG, ACTIVE,
	    PRINT_PARAMS, CONFIG, ACTIVE }));
}

// With all 128 console slots held, a level set never reaches the server:
// the console prints nothing, and the operator is told which set was lost,
// or it complains on the screen that the server hung up on it. The next
// query gets no reply either, and the program ends as before.
TEST_F(OperatorTest, ALevelSetThatFindsNoConsoleSlotIsNamed)
{
	HeldConsoles held;
	std::string why;

	start();
	EXPECT_NEXT(sample_menu());
	send("5\n");
	EXPECT_NEXT("Current Rx squelch level of [radio1]: 350\n" +
	    SQUELCH_PROMPT);
	ASSERT_TRUE(asterisk_hold_consoles(held, 128, why)) << why;
	send("250\n");
	EXPECT_EQ(exit_status(), 255);
	asterisk_free_consoles(held);
	const bool complained = pty_rest(pty) == BROKEN_PIPE + "\n";
	if (!complained) {
		EXPECT_EQ(pty_rest(pty), "");
	}
	EXPECT_EQ(world_stderr(world), (complained ? "" :
	    printed_nothing(SQUELCH + "250")) + no_reply(CONFIG));
	// The held consoles' own displays are in the record too.
	Commands got = world_commands(world);
	got.erase(std::remove(got.begin(), got.end(), LEVEL_DISPLAY),
	    got.end());
	EXPECT_EQ(got, (Commands{ CONFIG, ACTIVE, SQUELCH }));
}

// A command whose console finds no slot never reaches the server, and
// changes nothing the note on leaving tells: after a W refused so, the
// level set before it is still unsaved; a level set refused so is no change.
// So for root, whose refused console writes nothing, and for an operator
// who cannot read asterisk.conf, whose refused console writes its warning
// and nothing more: each is told which command was lost. Either's console
// may instead complain that the server hung up on it, which tells the
// operator as much; nothing more is said.
TEST_F(OperatorTest, ACommandThatFindsNoConsoleSlotChangesNothingTheNoteTells)
{
	const std::string current = "Current Rx squelch level of [radio1]: 350\n" +
	    SQUELCH_PROMPT;
	const std::string set = "Rx squelch level of [radio1] set to 250\n";
	struct Case {
		bool set_first;
		std::string refused, command, note;
		Commands commands;
	} const cases[] = {
		{ true, "W\n", WRITE_PARAMS, NOTE_UNSAVED, { CONFIG, ACTIVE, SQUELCH,
		    SQUELCH + "250", CONFIG, ACTIVE, CONFIG, ACTIVE } },
		{ false, "250\n", SQUELCH + "250", "",
		    { CONFIG, ACTIVE, SQUELCH, CONFIG, ACTIVE } },
	};
	// Root first: once hidden, the console's configuration stays so.
	for (bool warned_operator : { false, true })
	for (const Case &c : cases) {
		SCOPED_TRACE(c.command);
		SCOPED_TRACE(warned_operator ? "an operator warned" : "root");
		// What the warned operator's consoles write first of all.
		const std::string first = warned_operator ? NO_CONFIG + "\n" : "";
		auto seen = [warned_operator](const std::string &screen) {
			return warned_operator ? warned(screen) : screen;
		};
		if (warned_operator) {
			ASSERT_NO_FATAL_FAILURE(start_warned());
		} else {
			start();
		}
		EXPECT_NEXT(seen(sample_menu()));
		send("5\n");
		EXPECT_NEXT(first + current);
		if (c.set_first) {
			send("250\n");
			EXPECT_NEXT(first + set + seen(sample_menu()));
		}
		ASSERT_NO_FATAL_FAILURE(type_refused(c.refused));
		bool complained = false;
		ASSERT_NO_FATAL_FAILURE(next_after_refused(first, seen(sample_menu()),
		    complained));
		leave();
		EXPECT_EQ(world_stderr(world), (warned_operator ? WARNED_NO_CONFIG : "") +
		    (complained ? "" : printed_nothing(c.command)) + c.note);
		Commands got = world_commands(world);
		got.erase(std::remove(got.begin(), got.end(), LEVEL_DISPLAY),
		    got.end());
		EXPECT_EQ(got, c.commands);
		ASSERT_NO_FATAL_FAILURE(renew());
	}
}

// The server stopped past the menu's one-second wait for a cut command: the
// menu says so before it starts the next command, which the stopped server
// cannot have taken yet. Once the server runs again both arrive, in either
// order.
TEST_F(OperatorTest, ACutCommandHeldPastTheWaitIsNamedBeforeTheNextIsSent)
{
	const std::string still = still_running(WRITE_PARAMS);
	Commands expected = { CONFIG, ACTIVE };
	std::string said, why;

	start();
	EXPECT_NEXT(sample_menu());
	for (int round = 0; round < 3; round++) {
		SCOPED_TRACE(round);
		ASSERT_TRUE(asterisk_freeze(world.server, why)) << why;
		send("W\n\n");
		said += still;
		bool told = stderr_becomes(world, said, 5000);
		sleep_ms(500);	// stopped for 1.5 s in all
		ASSERT_EQ(kill(world.server.pid, SIGCONT), 0);
		EXPECT_TRUE(told) << world_stderr(world);
		EXPECT_NEXT(sample_menu());
		expected.insert(expected.end(), { WRITE_PARAMS, CONFIG, ACTIVE });
	}
	leave();
	Commands got = world_commands(world);
	std::sort(got.begin(), got.end());
	std::sort(expected.begin(), expected.end());
	EXPECT_EQ(got, expected);
	EXPECT_EQ(world_stderr(world), said);
}

// The console's warning on the screen first, then the cut, while the
// server is stopped for less than the wait: the menu waits for the console
// to get through, says nothing, and the command arrives before the next.
TEST_F(OperatorTest, ACommandCutAfterItsConsoleWarnedArrivesBeforeTheNext)
{
	const std::string menu = "\n" + NO_CONFIG + "\n" + sample_menu().substr(1);
	Commands expected = { CONFIG, ACTIVE };
	int squelch = 350;
	std::string why;

	ASSERT_NO_FATAL_FAILURE(world_serve(world));
	ASSERT_TRUE(asterisk_hide_console_config(why)) << why;
	start(as_operator(world_menu_copy(world)));
	EXPECT_NEXT(menu);
	for (int round = 0; round < 3; round++) {
		SCOPED_TRACE(round);
		const std::string level = std::to_string(200 + round);

		send("5\n");
		EXPECT_NEXT(NO_CONFIG + "\nCurrent Rx squelch level of [radio1]: " +
		    std::to_string(squelch) + "\n" + SQUELCH_PROMPT);
		ASSERT_TRUE(asterisk_freeze(world.server, why)) << why;
		send(level + "\n");
		bool shown = pty_next_is(pty, NO_CONFIG + "\n");
		send("\n");
		sleep_ms(300);
		ASSERT_EQ(kill(world.server.pid, SIGCONT), 0);
		EXPECT_TRUE(shown) << pty_rest(pty);
		EXPECT_NEXT(menu);
		squelch = 200 + round;
		expected.insert(expected.end(), { SQUELCH,
		    SQUELCH + level, CONFIG, ACTIVE });
	}
	leave();
	EXPECT_EQ(world_commands(world), expected);
	// the squelch levels set were never saved
	EXPECT_EQ(world_stderr(world), asterisk_warned(NO_CONFIG) +
	    NOTE_UNSAVED);
}
