// Showings cut short while the console starts or while it shows, and
// replies that begin like the console's start-up warnings, against every
// server.
#include "../support/texts.h"
#include "../support/proc_watch.h"
#include "../support/timing.h"
#include "../support/world.h"

#include <fcntl.h>
#include <unistd.h>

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
	return (warning ? NO_CONFIG + "\n" : "") + active_changed(device);
}

class CutTest : public EveryServerTest {};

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
	EXPECT_EQ(world_stderr(world), asterisk_warned(NO_CONFIG));
}

// ^D during a showing ends that showing, as Enter does: a terminal's end of
// input lasts one read, and the next prompt reads on.
TEST_P(CutTest, EndOfInputDuringAShowingEndsOnlyTheShowing)
{
	start();
	EXPECT_NEXT(sample_menu());
	send("3\n");
	ASSERT_NO_FATAL_FAILURE(cut_level_display("\x04", 450));
	send("300\n");
	EXPECT_NEXT("Rx voice level of [radio1] set to 300\n");
	ASSERT_NO_FATAL_FAILURE(cut_level_display("\x04", 300));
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
		"Maximum select()able file descriptor is 1024 (radio)",
		"Unable to set the process for core dumps after changing to a non-root user.",
		"Invalid Entity ID 'radio'",
		"'radio' is not a valid setting for the lockmode option",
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
		    asterisk_warned(NO_CONFIG) : "");
		ASSERT_NO_FATAL_FAILURE(renew());
	}
}

INSTANTIATE_BACKENDS(CutTest);

// What a cut console wrote, as the simulator has it write, decides its verdict.
class CutVerdictTest : public SimWorldTest {};

// A console that writes its start-up warning and nothing more, as one the
// server refuses at its console limit does for an operator who cannot read
// asterisk.conf: its command never got through, and the operator is told
// so as root is. A set lost so changes nothing, a W lost so saves nothing,
// and a query answered so gave no reply.
TEST_F(CutVerdictTest, AConsoleThatWritesOnlyItsWarningNeverGotThrough)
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

// A command cut short by Enter is judged when its console's fate is known.
// A second line end in one write cuts W, or a level set, before its console
// has written a byte; the console complains only once the menu waits for
// it. The complaint says the driver never heard it: such a W saved nothing,
// and such a set changed nothing. A console that is still silent when the
// wait runs out is named as still running, and the book takes the safe
// side: that W is no save, that set a change.
TEST_F(CutVerdictTest, ACutCommandIsJudgedByWhatItsConsoleWritesAfterTheCut)
{
	const std::string shown = "Current Rx squelch level of [radio1]: 350\n" +
	    SQUELCH_PROMPT;
	const std::string set = "Rx squelch level of [radio1] set to 250\n";
	struct Case {
		const char *what;
		std::string cut;	// the command cut short
		bool complains;		// its console complains late, or stays silent
		bool w;			// W is cut, after a set that got through
		std::string err;
	} const cases[] = {
		{ "a W that complains", WRITE_PARAMS, true, true,
		  did_not_reach(WRITE_PARAMS, unable_to_connect(world)) + NOTE_UNSAVED },
		{ "a set that complains", SQUELCH + "250", true, false,
		  did_not_reach(SQUELCH + "250", unable_to_connect(world)) },
		{ "a silent W", WRITE_PARAMS, false, true,
		  still_running(WRITE_PARAMS) + NOTE_UNSAVED +
		  note_save_in_doubt(WRITE_PARAMS) },
		{ "a silent set", SQUELCH + "250", false, false,
		  still_running(SQUELCH + "250") + note_change_in_doubt(SQUELCH + "250") },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.what);
		const std::string gate = world.dir + "/gate";

		world.extra_env.push_back("TARV_SIM_GATE=" + gate);
		world.faults = c.cut + (c.complains ? "=gated:" + unable_to_connect(world) :
		    "=silent");
		start();
		EXPECT_NEXT(sample_menu());
		send("5\n");
		EXPECT_NEXT(shown);
		if (c.w) {
			send("250\n");
			EXPECT_NEXT(set + sample_menu());
			send("W\n\n");
		} else {
			send("250\n\n");
		}
		// The menu's one poll() is its wait for the cut console.
		int waited = 0;
		while (wchan_of(pty.pid) != "do_sys_poll" && waited < bound_ms(5000)) {
			usleep(2000);
			waited += 2;
		}
		ASSERT_EQ(wchan_of(pty.pid), "do_sys_poll");
		if (c.complains) {
			int fd = open(gate.c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0644);
			ASSERT_GE(fd, 0);
			close(fd);
		}
		EXPECT_NEXT(sample_menu());
		leave();
		EXPECT_EQ(world_stderr(world), c.err);
		Commands sent = { CONFIG, ACTIVE, SQUELCH, SQUELCH + "250", CONFIG, ACTIVE };
		if (c.w)
			sent.insert(sent.end(), { WRITE_PARAMS, CONFIG, ACTIVE });
		EXPECT_EQ(world_commands(world), sent);
		ASSERT_NO_FATAL_FAILURE(renew());
	}
}
