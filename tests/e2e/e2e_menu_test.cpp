// The main menu through a terminal, against each server: screens, commands,
// statuses, and a server that is down, gone or without the driver.
#include "../support/texts.h"
#include "../support/world.h"

#include <algorithm>
#include <string>
#include <vector>

using Commands = std::vector<std::string>;

// The main loop: its screens, its choices and its ends.
class MainMenuTest : public EveryServerTest {};

TEST_P(MainMenuTest, FirstScreenIsExactAndZeroLeaves)
{
	start();
	EXPECT_NEXT(menu_screen("radio1", true, true, false));
	leave();
	EXPECT_EQ(pty_rest(pty), "");
	EXPECT_EQ(world_commands(world), (Commands{ CONFIG, ACTIVE }));
	EXPECT_EQ(world_stderr(world), "");
}

// The menu screen in each wording, typed out here rather than built from
// texts.h, so that a fault of layout shared by the program and the tests'
// rows shows: the receive tuning items and the transmit CTCSS item applying
// or not, and the test tone off or on.
TEST_P(MainMenuTest, EachWordingOfTheMenuIsExactlyThisScreen)
{
	const struct {
		const char *device;
		bool tone;
		const char *screen;
	} cases[] = {
		{ "radio1", false,
		    "\n"
		    "Active Tarv device is [radio1]\n"
		    "1) Select Tarv device\n"
		    "2) Auto-Detect Rx Noise Level Value (with no carrier)\n"
		    "3) Set Rx Voice Level (using display)\n"
		    "4) Auto-Detect Rx CTCSS Level Value (with carrier + CTCSS)\n"
		    "5) Set Rx Squelch Level\n"
		    "6) Set Transmit Voice Level\n"
		    "8) Set Transmit CTCSS Level\n"
		    "9) Auto-Detect Rx Voice Level Value (with carrier + 1KHz @ 3KHz Dev)\n"
		    "P) Print Current Parameter Values\n"
		    "T) Toggle Transmit Test Tone/Keying (currently Disabled)\n"
		    "W) Write (Save) Current Parameter Values\n"
		    "0) Exit Menu\n"
		    "\n"
		    "Please enter your selection now: " },
		{ "radio1", true,
		    "\n"
		    "Active Tarv device is [radio1]\n"
		    "1) Select Tarv device\n"
		    "2) Auto-Detect Rx Noise Level Value (with no carrier)\n"
		    "3) Set Rx Voice Level (using display)\n"
		    "4) Auto-Detect Rx CTCSS Level Value (with carrier + CTCSS)\n"
		    "5) Set Rx Squelch Level\n"
		    "6) Set Transmit Voice Level and send test tone (no CTCSS)\n"
		    "8) Set Transmit CTCSS Level and send CTCSS tone\n"
		    "9) Auto-Detect Rx Voice Level Value (with carrier + 1KHz @ 3KHz Dev)\n"
		    "P) Print Current Parameter Values\n"
		    "T) Toggle Transmit Test Tone/Keying (currently Enabled)\n"
		    "W) Write (Save) Current Parameter Values\n"
		    "0) Exit Menu\n"
		    "\n"
		    "Please enter your selection now: " },
		{ "radio2", false,
		    "\n"
		    "Active Tarv device is [radio2]\n"
		    "1) Select Tarv device\n"
		    "2) Auto-Detect Rx Noise Level Value (with no carrier)\n"
		    "3) Set Rx Voice Level (using display)\n"
		    "4) Auto-Detect Rx CTCSS Level Value (with carrier + CTCSS)\n"
		    "5) Set Rx Squelch Level\n"
		    "6) Set Transmit Voice Level\n"
		    "8) Does not apply to this Tarv device configuration\n"
		    "9) Auto-Detect Rx Voice Level Value (with carrier + 1KHz @ 3KHz Dev)\n"
		    "P) Print Current Parameter Values\n"
		    "T) Toggle Transmit Test Tone/Keying (currently Disabled)\n"
		    "W) Write (Save) Current Parameter Values\n"
		    "0) Exit Menu\n"
		    "\n"
		    "Please enter your selection now: " },
		{ "Radio3", true,
		    "\n"
		    "Active Tarv device is [Radio3]\n"
		    "1) Select Tarv device\n"
		    "2) Does not apply to this Tarv device configuration\n"
		    "3) Set Rx Voice Level (using display)\n"
		    "4) Does not apply to this Tarv device configuration\n"
		    "5) Does not apply to this Tarv device configuration\n"
		    "6) Set Transmit Voice Level and send test tone (no CTCSS)\n"
		    "8) Does not apply to this Tarv device configuration\n"
		    "9) Does not apply to this Tarv device configuration\n"
		    "P) Print Current Parameter Values\n"
		    "T) Toggle Transmit Test Tone/Keying (currently Enabled)\n"
		    "W) Write (Save) Current Parameter Values\n"
		    "0) Exit Menu\n"
		    "\n"
		    "Please enter your selection now: " },
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(std::string(c.device) + (c.tone ? ", tone on" : ""));
		world_run(world, active_command(c.device));
		start();
		if (c.tone) {
			ASSERT_TRUE(pty_expect(pty, MENU_PROMPT));
			send("t\n");
			EXPECT_NEXT(tone_now(true) + "\n");
		}
		EXPECT_NEXT(c.screen);
		leave();
		ASSERT_NO_FATAL_FAILURE(renew());
	}
}

TEST_P(MainMenuTest, PrintShowsTheListingAndComesBack)
{
	start();
	EXPECT_NEXT(sample_menu());
	send("p\n");
	EXPECT_NEXT("Parameters of Tarv device [radio1]:\n"
	    "  Rx voice level               450\n"
	    "  Rx squelch level             350\n"
	    "  Tx voice level               600\n"
	    "  Tx CTCSS modulation level    200\n"
	    "  Rx noise level               110\n"
	    "  Rx CTCSS level               230\n"
	    "  Rx tuning                    applies\n"
	    "  Tx CTCSS                     applies\n"
	    "  Saved                        no\n");
	EXPECT_NEXT(sample_menu());
	leave();
	EXPECT_EQ(world_commands(world), (Commands{ CONFIG, ACTIVE,
	    PRINT_PARAMS, CONFIG, ACTIVE }));
}

TEST_P(MainMenuTest, ToggleFlipsItemsSixEightAndTAndSurvivesOtherChoices)
{
	start();
	EXPECT_NEXT(sample_menu());
	send("t\n");
	EXPECT_NEXT(tone_now(true) + "\n");
	EXPECT_NEXT(menu_screen("radio1", true, true, true));
	send("x\n");
	EXPECT_NEXT(INVALID_CHOICE + "\n");
	EXPECT_NEXT(menu_screen("radio1", true, true, true));
	send("T\n");
	EXPECT_NEXT(tone_now(false) + "\n");
	EXPECT_NEXT(sample_menu());
	leave();
	// The tone state is the menu's own: no command carries it.
	EXPECT_EQ(world_commands(world), (Commands{ CONFIG, ACTIVE, CONFIG,
	    ACTIVE, CONFIG, ACTIVE, CONFIG, ACTIVE }));
}

TEST_P(MainMenuTest, InvalidEntriesShowTheMenuAgainAfterAFreshQuery)
{
	// Each line as typed, line end included.
	const std::vector<std::string> entries = { "12\n", " 1\n", "00\n",
	    "05\n", "7\n", "q\n", "!\n", " \n", "\n", "p1\n" };
	Commands expected = { CONFIG, ACTIVE };

	start();
	EXPECT_NEXT(sample_menu());
	for (const auto &e : entries) {
		SCOPED_TRACE("entry '" + e + "'");
		send(e);
		EXPECT_NEXT(INVALID_CHOICE + "\n");
		EXPECT_NEXT(sample_menu());
		expected.insert(expected.end(), { CONFIG, ACTIVE });
	}
	leave();
	EXPECT_EQ(world_commands(world), expected);
}

TEST_P(MainMenuTest, ItemsThatDoNotApplyDoNothingSilently)
{
	world_run(world, active_command("Radio3"));
	start();
	EXPECT_NEXT(menu_screen("Radio3", false, false, false));
	for (const char *e : { "2\n", "4\n", "5\n", "8\n", "9\n" }) {
		SCOPED_TRACE(e);
		send(e);
		EXPECT_NEXT(menu_screen("Radio3", false, false, false));
	}
	leave();
	Commands expected;
	for (int i = 0; i < 6; i++)
		expected.insert(expected.end(), { CONFIG, ACTIVE });
	EXPECT_EQ(world_commands(world), expected);
}

TEST_P(MainMenuTest, AutoDetectAndWriteRelayTheDriversText)
{
	struct Case {
		const char *choice;
		std::string command;
		const char *output;
	};
	const Case cases[] = {
		{ "2\n", AUTO_RX_NOISE,
		    "Auto-detecting Rx noise level....\nRx noise level detected: 901\n" },
		{ "4\n", AUTO_RX_CTCSS,
		    "Auto-detecting Rx CTCSS level....\nRx CTCSS level detected: 741\n" },
		{ "9\n", AUTO_RX_VOICE,
		    "Auto-detecting Rx voice level....\nRx voice level detected: 281\n" },
		{ "w\n", WRITE_PARAMS,
		    "Parameters of Tarv device [radio1] saved\n" },
	};
	Commands expected = { CONFIG, ACTIVE };

	start();
	EXPECT_NEXT(sample_menu());
	for (const auto &c : cases) {
		SCOPED_TRACE(c.command);
		send(c.choice);
		EXPECT_NEXT(c.output);
		EXPECT_NEXT(sample_menu());
		expected.insert(expected.end(), { c.command, CONFIG, ACTIVE });
	}
	leave();
	EXPECT_EQ(world_commands(world), expected);
}

TEST_P(MainMenuTest, EndOfInputAtTheMenuLeavesWithZero)
{
	start();
	EXPECT_NEXT(sample_menu());
	send("\x04");
	EXPECT_EQ(exit_status(), 0);
	EXPECT_EQ(pty_rest(pty), "");
	EXPECT_EQ(world_stderr(world), "");
}

// A long line is one invalid entry, all of it: nothing after its 254th
// character is a choice. A choice that end of input cut short is none.
TEST_P(MainMenuTest, OnlyAWholeLineOfOneCharacterIsAChoice)
{
	struct Case {
		std::string typed;
		bool input_ends;
	} const cases[] = {
		{ std::string(254, 'x') + "W\n", false },
		{ std::string(254, 'x') + "0\n", false },
		{ std::string(1000, 'x') + "\n", false },
		// "W", then a terminal's end of input twice: no line feed came
		{ "W\x04\x04", true },
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.typed.substr(c.typed.size() - 2));
		start();
		EXPECT_NEXT(sample_menu());
		send(c.typed);
		EXPECT_NEXT(INVALID_CHOICE + "\n");
		EXPECT_NEXT(sample_menu());
		if (c.input_ends) {
			EXPECT_EQ(exit_status(), 0);
		} else {
			leave();
		}
		EXPECT_EQ(pty_rest(pty), "");
		EXPECT_EQ(world_commands(world), (Commands{ CONFIG, ACTIVE, CONFIG,
		    ACTIVE }));
		ASSERT_NO_FATAL_FAILURE(renew());
	}
}

TEST_P(MainMenuTest, ALineTypedAheadEndsTheRelayBeforeAnyOutput)
{
	start();
	EXPECT_NEXT(sample_menu());
	send("P\n\n");
	EXPECT_NEXT(sample_menu());
	leave();
	// The next command waits for the cut one to end, so the server gets
	// them in the order chosen.
	EXPECT_EQ(world_commands(world), (Commands{ CONFIG, ACTIVE,
	    PRINT_PARAMS, CONFIG, ACTIVE }));
}

// The first query gets the console's complaint: the program shows nothing,
// names the complaint and what to do about it, and ends with 255.
TEST_P(MainMenuTest, AServerNotRunningOrWithoutTheDriverEndsWith255AndSaysWhatToDo)
{
	const struct {
		const char *what;
		bool World::*part;	// false: the server is down, or has no driver
		std::string complaint, hint;
	} cases[] = {
		{ "not running", &World::server_up, unable_to_connect(world),
		    HINT_NOT_CONNECTED },
		{ "without the driver", &World::driver_loaded, no_such_command(CONFIG),
		    HINT_NO_DRIVER },
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.what);
		world.*c.part = false;
		start();
		EXPECT_EQ(exit_status(), 255);
		EXPECT_EQ(pty.screen, "");
		EXPECT_EQ(world_stderr(world), config_parse_error(c.complaint, c.hint));
		ASSERT_NO_FATAL_FAILURE(renew());
	}
}

// The server stops while the menu waits: the next command's relay shows the
// console's complaint, and the configuration query after it ends the program
// with the same complaint and its hint.
TEST_P(MainMenuTest, AServerStoppedAtTheMenuEndsTheNextPassWith255)
{
	start();
	EXPECT_NEXT(sample_menu());
	world_stop_server(world);
	send("p\n");
	EXPECT_NEXT(unable_to_connect(world) + "\n");
	EXPECT_EQ(exit_status(), 255);
	EXPECT_EQ(pty_rest(pty), "");
	EXPECT_EQ(world_stderr(world), did_not_reach(PRINT_PARAMS,
	    unable_to_connect(world)) + config_parse_error(unable_to_connect(world),
	    HINT_NOT_CONNECTED));
}

TEST_P(MainMenuTest, AServerStoppedInsideALevelDialogEndsTheNextPassWith255)
{
	start();
	EXPECT_NEXT(sample_menu());
	send("5\n");
	EXPECT_NEXT("Current Rx squelch level of [radio1]: 350\n" +
	    SQUELCH_PROMPT);
	world_stop_server(world);
	send("250\n");
	EXPECT_NEXT(unable_to_connect(world) + "\n");
	EXPECT_EQ(exit_status(), 255);
	EXPECT_EQ(pty_rest(pty), "");
	EXPECT_EQ(world_stderr(world), did_not_reach(SQUELCH + "250",
	    unable_to_connect(world)) + config_parse_error(unable_to_connect(world),
	    HINT_NOT_CONNECTED));
}

INSTANTIATE_BACKENDS(MainMenuTest);
