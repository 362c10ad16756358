// The simulator's misbehaviour through a terminal: replies no driver gives
// on its own, silent and endless commands, odd device lists.
#include "world.h"

#include <string>
#include <vector>

using Commands = std::vector<std::string>;

static const std::string CONFIG = "tarv tune menu-support 0";
static const std::string ACTIVE = "tarv active";
static const std::string LIST = "tarv tune menu-support 1";

TEST_F(SimTest, EnterCutsARelayShortAndIsConsumed)
{
	world.faults = "tarv tune menu-support 2=silent";
	start();
	EXPECT_NEXT(sample_menu());
	send("P\n");
	pty_drain(pty, 300);
	EXPECT_EQ(pty_rest(pty), "");	// still waiting on the silent command
	send("\n");
	EXPECT_NEXT(sample_menu());
	leave();
}

TEST_F(SimTest, TheRestOfAVeryLongLineEndsTheNextRelay)
{
	world.faults = "tarv tune menu-support 2=endless";
	start();
	EXPECT_NEXT(sample_menu());
	send("P\n");
	ASSERT_TRUE(pty_expect(pty, "Rx level: ["));
	// The relay takes 255 characters; the rest, line end included, ends the
	// relay of the active device at once, so its line is missing.
	send(std::string(300, 'y') + "\n");
	// The meter may be cut anywhere in its line; after it come the empty
	// line and the menu, without the active device's line.
	size_t cut = pty.cursor;
	ASSERT_TRUE(pty_expect(pty, sample_menu().substr(
	    std::string("\nActive Tarv device is [radio1]").size())));
	EXPECT_EQ(pty.screen.find("Active", cut), std::string::npos) << pty.screen;
	EXPECT_EQ(pty_rest(pty), "");
	leave();
}

TEST_F(SimTest, OutputWithoutALineFeedIsCopiedUnchanged)
{
	world.faults = "tarv active=nolf";
	start();
	EXPECT_NEXT("\noutput without a line feed1) Select Tarv device\n");
	leave();
}

// Configuration replies: accepted ones give the menu they describe,
// the others end the program with 255.
TEST_F(SimTest, ConfigurationRepliesAreJudgedAsThreeIntegers)
{
	struct Case {
		const char *fault;
		int status;	// -1: accepted, the menu shows
		bool rx, ctcss;
		std::string stderr_text;
	};
	const std::string no_reply =
	    "Error: Asterisk gave no reply to \"tarv tune menu-support 0\"\n";
	std::string digits;
	for (int i = 0; i < 160; i++)
		digits += (char)('0' + i % 10);
	const Case cases[] = {
		{ "reply:1,1,0 extra", -1, true, true, "" },
		{ "reply: 1, 0,3", -1, true, false, "" },
		{ "reply:0,-7,+2", -1, false, true, "" },
		{ "reply:1,0", 255, false, false, config_parse_error("1,0") },
		{ "reply:1 ,0,0", 255, false, false, config_parse_error("1 ,0,0") },
		{ "reply:99999999999,0,0", 255, false, false,
		    config_parse_error("99999999999,0,0") },
		{ "nul", 255, false, false, config_parse_error("\\x00radio1,radio2") },
		// Nothing the driver says can drive the terminal.
		{ "reply:\x1b[2J\x9b" "31m\r\tA\\B\x7f", 255, false, false,
		    config_parse_error("\\x1b[2J\\x9b" "31m\\r\\tA\\\\B\\x7f") },
		// 300 digits: the line holds 255, and 160 of them are shown.
		{ "long", 255, false, false, config_parse_error(digits.substr(0, 160) + "...") },
		{ "empty", 255, false, false, no_reply },
		{ "none", 255, false, false, no_reply },
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.fault);
		World w;
		ASSERT_TRUE(world_init(w));
		w.faults = "tarv tune menu-support 0=" + std::string(c.fault);
		PtySession p;
		ASSERT_TRUE(pty_start(p, { TARV_MENU_SIM_BIN }, world_env(w),
		    w.dir + "/stderr"));
		if (c.status == -1) {
			EXPECT_TRUE(pty_next_is(p, menu_screen("radio1", c.rx,
			    c.ctcss, false))) << p.screen;
			pty_send(p, "0\n");
			EXPECT_EQ(pty_wait_exit(p), 0);
		} else {
			EXPECT_EQ(pty_wait_exit(p), c.status);
			EXPECT_EQ(p.screen, "");
		}
		EXPECT_EQ(world_stderr(w), c.stderr_text);
		pty_close(p);
		world_remove(w);
	}
}


TEST_F(SimTest, EmptyNamesAreListedAndSentAsTheyStand)
{
	world.faults = LIST + "=reply:a,,b";
	start();
	EXPECT_NEXT(sample_menu());
	send("1\n");
	EXPECT_NEXT(selection_screen("radio1", { "", "a", "b" }));
	send("1\n");
	// The console splits its command into words, so the trailing blank is
	// lost and the driver is asked which device is active.
	EXPECT_NEXT("Active Tarv device is [radio1]\n");
	EXPECT_NEXT(sample_menu());
	leave();
	EXPECT_EQ(world_commands(world), (Commands{ CONFIG, ACTIVE, ACTIVE,
	    LIST, "tarv active ", CONFIG, ACTIVE }));
}

TEST_F(SimTest, ALongNameIsCutTo98CharactersInTheCommand)
{
	const std::string name(200, 'n');

	world.faults = LIST + "=reply:" + name;
	start();
	EXPECT_NEXT(sample_menu());
	send("1\n");
	EXPECT_NEXT(selection_screen("radio1", { name }));
	send("1\n");
	EXPECT_NEXT("Tarv device [" + name.substr(0, 98 - 12) + "] not found\n");
	EXPECT_NEXT(sample_menu());
	leave();
	EXPECT_EQ(world_commands(world).at(4), "tarv active " + name.substr(0, 86));
}

TEST_F(SimTest, ANulFirstListIsAParseErrorAndTheMenuComesBack)
{
	world.faults = LIST + "=nul";
	start();
	EXPECT_NEXT(sample_menu());
	send("1\n");
	EXPECT_NEXT("\nActive Tarv device is [radio1]\n");
	EXPECT_NEXT(sample_menu());
	EXPECT_EQ(world_stderr(world), "Error parsing Tarv device information\n"
	    "Asterisk replied: \"\\x00radio1,radio2\"\n");
	leave();
}

// The console's own complaints are no device names: they are reported, and
// the menu comes back with the device unchanged.
TEST_F(SimTest, ADeviceListThatIsAConsoleComplaintIsNoListing)
{
	const std::string down = "Unable to connect to remote asterisk (does "
	    "/var/run/asterisk/asterisk.ctl exist?)";
	const std::string unknown = no_such_command(LIST);
	const struct {
		const std::string &reply, &hint;
	} cases[] = { { down, HINT_NOT_CONNECTED }, { unknown, HINT_NO_DRIVER } };

	for (const auto &c : cases) {
		SCOPED_TRACE(c.reply);
		World w;
		PtySession p;
		ASSERT_TRUE(world_init(w));
		w.faults = LIST + "=reply:" + c.reply;
		ASSERT_TRUE(pty_start(p, { TARV_MENU_SIM_BIN }, world_env(w),
		    w.dir + "/stderr"));
		ASSERT_TRUE(pty_next_is(p, sample_menu()));
		pty_send(p, "1\n");
		EXPECT_TRUE(pty_next_is(p, "\nActive Tarv device is [radio1]\n" +
		    sample_menu())) << pty_rest(p);
		pty_send(p, "0\n");
		EXPECT_EQ(pty_wait_exit(p), 0);
		EXPECT_EQ(world_stderr(w), "Error parsing Tarv device information\n"
		    "Asterisk replied: \"" + c.reply + "\"\n" + c.hint);
		pty_close(p);
		world_remove(w);
	}
}

TEST_F(SimTest, AnEmptyListLineEndsWith255AndSaysSo)
{
	for (const char *mode : { "empty", "none" }) {
		SCOPED_TRACE(mode);
		World w;
		PtySession p;
		ASSERT_TRUE(world_init(w));
		w.faults = LIST + "=" + mode;
		ASSERT_TRUE(pty_start(p, { TARV_MENU_SIM_BIN }, world_env(w),
		    w.dir + "/stderr"));
		ASSERT_TRUE(pty_next_is(p, sample_menu()));
		pty_send(p, "1\n");
		EXPECT_EQ(pty_wait_exit(p), 255);
		EXPECT_EQ(pty_rest(p), "\nActive Tarv device is [radio1]\n");
		EXPECT_EQ(world_stderr(w),
		    "Error: Asterisk gave no reply to \"tarv tune menu-support 1\"\n");
		pty_close(p);
		world_remove(w);
	}
}
