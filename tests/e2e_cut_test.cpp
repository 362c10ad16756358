// Showings cut short while the console starts or while it shows, and
// replies that begin like the console's start-up warnings, against every
// server.
#include "texts.h"
#include "world.h"

#include <algorithm>
#include <iterator>
#include <map>
#include <string>
#include <vector>

using Commands = std::vector<std::string>;

static const std::vector<std::string> SAMPLE = { "Radio3", "radio1", "radio2" };

// Item 5's showing of the present level, after the console's warning.
static std::string squelch_shown(const std::string &device, int level)
{
	return NO_CONFIG + "\nCurrent Rx squelch level of [" + device + "]: " +
	    std::to_string(level) + "\n" +
	    SQUELCH_PROMPT;
}

// The driver's word on a device change, after the warning when one came.
static std::string changed_to(const std::string &device, bool warning)
{
	return (warning ? NO_CONFIG + "\n" : "") + "Active Tarv device changed to [" +
	    device + "]\n";
}

class CutTest : public MenuTest {};

// A second line end in the same write cuts each showing before its console
// has written its warning. The console still gets to send its command: a
// level set, W and a device change reach the server, every round, before
// the next command.
TEST_P(CutTest, ACommandCutBeforeItsConsoleWarnedStillReachesTheServer)
{
	std::map<std::string, int> squelch = { { "radio1", 350 }, { "radio2", 300 } };
	const std::map<std::string, std::string> other = { { "radio1", "radio2" },
		{ "radio2", "radio1" } };
	const std::map<std::string, std::string> number = { { "radio1", "2" },
		{ "radio2", "3" } };
	const std::map<std::string, bool> ctcss = { { "radio1", true }, { "radio2", false } };
	std::string active = "radio1";
	Commands expected = { CONFIG, ACTIVE };

	ASSERT_NO_FATAL_FAILURE(start_warned());
	EXPECT_NEXT(warned(sample_menu()));
	for (int round = 0; round < 6; round++) {
		SCOPED_TRACE(round);
		const std::string level = std::to_string(200 + round);
		const std::string menu = warned(menu_screen(active, true,
		    ctcss.at(active), false));

		send("5\n");
		EXPECT_NEXT(squelch_shown(active, squelch[active]));
		send(level + "\n\n");
		EXPECT_NEXT(menu);
		squelch[active] = 200 + round;
		send("W\n\n");
		EXPECT_NEXT(menu);
		send("1\n");
		EXPECT_NEXT(warned(selection_screen(active, SAMPLE)));
		send(number.at(other.at(active)) + "\n\n");
		active = other.at(active);
		EXPECT_NEXT(warned(menu_screen(active, true, ctcss.at(active), false)));
		expected.insert(expected.end(), { SQUELCH,
		    SQUELCH + level, CONFIG, ACTIVE,
		    WRITE_PARAMS, CONFIG, ACTIVE, ACTIVE, LIST,
		    active_command(active), CONFIG, ACTIVE });
	}
	leave();
	EXPECT_EQ(world_commands(world), expected);
	EXPECT_EQ(world_stderr(world), "Asterisk warned: \"" + NO_CONFIG + "\"\n");
}

// ^D during a showing ends that showing, as Enter does: a terminal's end of
// input lasts one read, and the next prompt reads on.
TEST_P(CutTest, EndOfInputDuringAShowingEndsOnlyTheShowing)
{
	start();
	EXPECT_NEXT(sample_menu());
	send("3\n");
	ASSERT_TRUE(pty_expect(pty, "Rx level: ["));
	send("\x04");
	ASSERT_TRUE(pty_expect(pty, "Current Rx voice level of [radio1]: 450\n" +
	    RX_VOICE_PROMPT));
	send("300\n");
	EXPECT_NEXT("Rx voice level of [radio1] set to 300\n");
	ASSERT_TRUE(pty_expect(pty, "Rx level: ["));
	send("\x04");
	ASSERT_TRUE(pty_expect(pty, "Current Rx voice level of [radio1]: 300\n" +
	    RX_VOICE_PROMPT));
	send("\n");
	EXPECT_NEXT(RX_VOICE_NOT_CHANGED + "\n");
	EXPECT_NEXT(sample_menu());
	leave();
	// 300 was set and never saved
	EXPECT_EQ(world_stderr(world), NOTE_UNSAVED);
}

// The console's last line is the server's answer, whatever it begins with:
// a device named like the start of each start-up warning is listed as it
// is and can be made active, with the console's own warning before it and
// without.
TEST_P(CutTest, ADeviceNamedLikeAConsoleWarningIsListedAndSelected)
{
	const std::vector<std::string> names = {
		"Unable to access the running directory (radio)",
		"Unable to open specified master config file 'radio'",
		"'alwaysfork' is not compatible with console or remote console mode",
		"Unable to disable core size resource limit: radio",
		"Unable to check file descriptor limit: radio",
		"Cannot open a file descriptor at boot? radio",
		"Cannot open maximum file descriptor A",
		"Maximum select()able file descriptor is 1024",
		"Unable to set the process for core dumps after changing to a non-root user.",
		"chdir(\"/\") failed?!! radio",
	};

	for (bool warning : { false, true }) {
		SCOPED_TRACE(warning ? "after the console's warning" : "alone");
		auto shown = [warning](const std::string &screen) {
			return warning ? warned(screen) : screen;
		};
		world_set_names(world, { "radio1" });
		if (warning) {
			ASSERT_NO_FATAL_FAILURE(start_warned());
		} else {
			start();
		}
		EXPECT_NEXT(shown(menu_screen("radio1", true, true, false)));
		for (const std::string &name : names) {
			SCOPED_TRACE(name);
			// The only device, and so the active one.
			world_set_names(world, { name });
			send("1\n");
			EXPECT_NEXT(shown(selection_screen(name, { name })));
			send("1\n");
			EXPECT_NEXT(changed_to(name, warning));
			EXPECT_NEXT(shown(menu_screen(name, true, true, false)));
			// Setting the names starts the real server's record afresh.
			std::vector<std::vector<std::string>> all = world_words(world), got;
			std::copy_if(all.begin(), all.end(), std::back_inserter(got),
			    [](const std::vector<std::string> &w) { return w.size() == 3 && w[1] == "active"; });
			ASSERT_FALSE(got.empty());
			EXPECT_EQ(got.back(), (std::vector<std::string>{ "tarv", "active", name }));
		}
		leave();
		EXPECT_EQ(world_stderr(world), warning ?
		    "Asterisk warned: \"" + NO_CONFIG + "\"\n" : "");
		ASSERT_NO_FATAL_FAILURE(renew());
	}
}

INSTANTIATE_BACKENDS(CutTest);

// A console that writes its start-up warning and nothing more, as one the
// server refuses at its console limit does for an operator who cannot read
// asterisk.conf: its command never got through, and the operator is told
// so as root is. A set lost so changes nothing, a W lost so saves nothing,
// and a query answered so gave no reply.
TEST_F(SimTest, AConsoleThatWritesOnlyItsWarningNeverGotThrough)
{
	const std::string shown = NO_CONFIG + "\n";
	struct Case {
		const char *what;
		std::string refused;	// the command whose console writes only the warning
		std::vector<std::pair<std::string, std::string>> steps;	// line sent, screen
		std::string err;	// after the warning
		int status;
	} const cases[] = {
		{ "a set", SQUELCH + "250", {
			{ "5\n", squelch_shown("radio1", 350) },
			{ "250\n", shown + warned(sample_menu()) },
			{ "0\n", "" } },
		  printed_nothing(SQUELCH + "250"), 0 },
		{ "a W after a set", WRITE_PARAMS, {
			{ "5\n", squelch_shown("radio1", 350) },
			{ "250\n", NO_CONFIG + "\nRx squelch level of [radio1] set to 250\n" +
			    warned(sample_menu()) },
			{ "W\n", shown + warned(sample_menu()) },
			{ "0\n", "" } },
		  printed_nothing(WRITE_PARAMS) + NOTE_UNSAVED, 0 },
		{ "the configuration query", CONFIG, {},
		  no_reply(CONFIG), 255 },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.what);
		world.extra_env.push_back("TARV_SIM_WARNING=" + NO_CONFIG);
		world.faults = c.refused + "=none";
		start();
		if (!c.steps.empty()) {
			EXPECT_NEXT(warned(sample_menu()));
		}
		for (const auto &step : c.steps) {
			send(step.first);
			if (!step.second.empty()) {
				EXPECT_NEXT(step.second);
			}
		}
		EXPECT_EQ(exit_status(), c.status);
		EXPECT_EQ(world_stderr(world), WARNED_NO_CONFIG + c.err);
		ASSERT_NO_FATAL_FAILURE(renew());
	}
}
