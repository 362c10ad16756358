// Commands that cannot start, through the menu built with a seam that fails
// the Nth start, or every exec (see launch_fault.cpp): what each caller does
// then. Every
// pass starts the configuration query (1st) and the active device's relay
// (2nd) before the chosen item's commands.
#include "../support/texts.h"
#include "../support/world.h"

#include <string>
#include <vector>

using Commands = std::vector<std::string>;

struct LaunchCase {
	int fail;		// the start that fails
	std::string keys;	// typed at the first menu
	std::string screen;	// all the menu shows after its first screen
	int status;
	std::string stderr_text;
	Commands commands;
};

// Runs one case in a world of its own; leaves with 0 if the menu is back.
static void run_case(const LaunchCase &c)
{
	World w;
	PtySession p;

	ASSERT_TRUE(world_init(w));
	w.extra_env.push_back("TARV_FAIL_LAUNCH=" + std::to_string(c.fail));
	ASSERT_TRUE(pty_start(p, { TARV_MENU_FAULTY_BIN }, world_env(w),
	    w.dir + "/stderr"));
	if (c.fail > 2) {
		ASSERT_TRUE(pty_next_is(p, sample_menu())) << p.screen;
		pty_send(p, c.keys);
	}
	EXPECT_TRUE(pty_next_is(p, c.screen)) << pty_rest(p);
	if (c.status == 0 && c.fail > 2)
		pty_send(p, "0\n");
	EXPECT_EQ(pty_wait_exit(p), c.status);
	EXPECT_EQ(pty_rest(p), "");
	EXPECT_EQ(world_stderr(w), c.stderr_text);
	EXPECT_EQ(world_commands(w), c.commands);
	pty_close(p);
	world_remove(w);
}

// The items whose action is one command of their own, which the menu
// cannot go on without.
TEST(LaunchFault, AnItemWhoseOwnCommandCannotStartEndsWith255)
{
	for (const char *item : { "2\n", "4\n", "9\n", "p\n", "w\n" }) {
		SCOPED_TRACE(item);
		run_case({ 3, item, "", 255, NO_PIPE + NO_RESPONSE, { CONFIG, ACTIVE } });
	}
}

// The display of the active device at the top of the menu cannot start: a
// failure like any other command's, never taken for the operator leaving,
// whether or not a level was set before it.
TEST(LaunchFault, TheActiveDeviceDisplayEndsWith255)
{
	run_case({ 2, "", "\n", 255, NO_PIPE + NO_RESPONSE, { CONFIG } });

	World w;
	PtySession p;

	ASSERT_TRUE(world_init(w));
	w.extra_env.push_back("TARV_FAIL_LAUNCH=6");
	ASSERT_TRUE(pty_start(p, { TARV_MENU_FAULTY_BIN }, world_env(w),
	    w.dir + "/stderr"));
	ASSERT_TRUE(pty_next_is(p, sample_menu())) << p.screen;
	pty_send(p, "5\n");
	ASSERT_TRUE(pty_next_is(p, "Current Rx squelch level of [radio1]: 350\n" +
	    SQUELCH_PROMPT)) << pty_rest(p);
	pty_send(p, "300\n");
	EXPECT_TRUE(pty_next_is(p, "Rx squelch level of [radio1] set to 300\n\n"))
	    << pty_rest(p);
	EXPECT_EQ(pty_wait_exit(p), 255);
	EXPECT_EQ(pty_rest(p), "");
	EXPECT_EQ(world_stderr(w), NO_PIPE + NO_RESPONSE);
	EXPECT_EQ(world_commands(w), (Commands{ CONFIG, ACTIVE, SQUELCH, SQUELCH + "300", CONFIG }));
	pty_close(p);
	world_remove(w);
}

TEST(LaunchFault, ALevelDialogWhoseFirstCommandFailsGoesBackToTheMenu)
{
	for (const char *item : { "3\n", "5\n", "6\n", "8\n" }) {
		SCOPED_TRACE(item);
		run_case({ 3, item, sample_menu(), 0, NO_PIPE + NO_RESPONSE,
		    { CONFIG, ACTIVE, CONFIG, ACTIVE } });
	}
}

TEST(LaunchFault, TheDeviceSelection)
{
	SCOPED_TRACE("its display of the active device: back to the menu");
	run_case({ 3, "1\n", "\n" + sample_menu(), 0, NO_PIPE + NO_RESPONSE,
	    { CONFIG, ACTIVE, CONFIG, ACTIVE } });
	SCOPED_TRACE("its device list: the end, with 255");
	run_case({ 4, "1\n", "\n" + active_line("radio1") + "\n", 255,
	    NO_PIPE + NO_DATA,
	    { CONFIG, ACTIVE, ACTIVE } });
}

// Past its first command the receive voice loop goes back to the menu too,
// whether the set of the new level or the display after it cannot start.
TEST(LaunchFault, ALaterCommandOfTheReceiveVoiceLoop)
{
	const std::string b = LEVEL_DISPLAY, c = RX_VOICE;
	struct Case {
		int fail;
		std::string shown;
		Commands commands;
		std::string note;	// a level that was sent is not saved
	} const cases[] = {
		{ 5, "", { CONFIG, ACTIVE, b, c, CONFIG, ACTIVE }, "" },
		{ 6, "Rx voice level of [radio1] set to 300\n",
		    { CONFIG, ACTIVE, b, c, c + "300", CONFIG, ACTIVE }, NOTE_UNSAVED },
	};
	for (const auto &k : cases) {
		SCOPED_TRACE(k.fail);
		World w;
		PtySession p;

		ASSERT_TRUE(world_init(w));
		w.display_updates = 1;
		w.extra_env.push_back("TARV_FAIL_LAUNCH=" + std::to_string(k.fail));
		ASSERT_TRUE(pty_start(p, { TARV_MENU_FAULTY_BIN }, world_env(w),
		    w.dir + "/stderr"));
		ASSERT_TRUE(pty_next_is(p, sample_menu())) << p.screen;
		pty_send(p, "3\n");
		ASSERT_TRUE(pty_expect(p, "Current Rx voice level of [radio1]: 450\n" +
		    RX_VOICE_PROMPT));
		pty_send(p, "300\n");
		EXPECT_TRUE(pty_next_is(p, k.shown + sample_menu())) << pty_rest(p);
		pty_send(p, "0\n");
		EXPECT_EQ(pty_wait_exit(p), 0);
		EXPECT_EQ(world_stderr(w), NO_PIPE + NO_RESPONSE + k.note);
		EXPECT_EQ(world_commands(w), k.commands);
		pty_close(p);
		world_remove(w);
	}
}

// A server that cannot be run is named on standard error at any descriptor
// limit the menu starts at, down to the least, where the child has one
// number free for its copy of standard error only once it let go of the
// pipe's reading end. One less, and the menu cannot start a command.
TEST(LaunchFault, AnExecThatFailedIsToldAtTheLeastDescriptorLimit)
{
	const std::string cannot_run = "Error: cannot run " TARV_SIM_BIN
	    ": No such file or directory\n";
	const struct {
		const char *limit;	// for prlimit; "" for the limit as it is
		std::string err;
	} cases[] = {
		{ "", cannot_run + no_reply(CONFIG) },
		{ "--nofile=6", cannot_run + no_reply(CONFIG) },
		{ "--nofile=5", NO_DEVNULL + NO_DATA },
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.limit);
		World w;
		PtySession p;
		std::vector<std::string> argv = { "/usr/bin/prlimit", c.limit,
		    TARV_MENU_FAULTY_BIN };

		if (*c.limit == '\0')
			argv = { TARV_MENU_FAULTY_BIN };
		ASSERT_TRUE(world_init(w));
		w.extra_env.push_back("TARV_FAIL_EXEC=1");
		ASSERT_TRUE(pty_start(p, argv, world_env(w), w.dir + "/stderr"));
		EXPECT_EQ(pty_wait_exit(p), 255);
		EXPECT_EQ(p.screen, "");
		EXPECT_EQ(world_stderr(w), c.err);
		EXPECT_EQ(world_commands(w), Commands{});
		pty_close(p);
		world_remove(w);
	}
}
