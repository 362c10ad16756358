// Device selection through a terminal, against each server: listing,
// choosing and entry errors.
#include "../support/texts.h"
#include "../support/world.h"

#include <stdio.h>

#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

using Commands = std::vector<std::string>;

static const std::vector<std::string> SAMPLE = { "Radio3", "radio1", "radio2" };

// Item 1: the listing, the choice and what the driver is sent.
class DeviceSelectionTest : public EveryServerTest {};

TEST_P(DeviceSelectionTest, ChoosingADeviceMakesTheMenuFollowIt)
{
	struct Case {
		std::string entry;
		const char *name;
		bool rx, ctcss;
	} const cases[] = {
		{ "3\n", "radio2", true, false },
		{ "1\n", "Radio3", false, false },
		{ "2\n", "radio1", true, true },
		// 97 characters, all the prompt takes
		{ std::string(96, '0') + "3\n", "radio2", true, false },
	};
	std::string active = "radio1";
	Commands expected = { CONFIG, ACTIVE };

	start();
	EXPECT_NEXT(sample_menu());
	for (const auto &c : cases) {
		SCOPED_TRACE(c.name);
		send("1\n");
		EXPECT_NEXT(selection_screen(active, SAMPLE));
		send(c.entry);
		EXPECT_NEXT(active_changed(c.name));
		EXPECT_NEXT(menu_screen(c.name, c.rx, c.ctcss, false));
		expected.insert(expected.end(), { ACTIVE, LIST,
		    active_command(c.name), CONFIG, ACTIVE });
		active = c.name;
	}
	leave();
	EXPECT_EQ(world_commands(world), expected);
	EXPECT_EQ(world_stderr(world), "");
}

TEST_P(DeviceSelectionTest, EntriesOutsideZeroToTheCountChangeNothing)
{
	// The last is 98 characters, one more than the prompt takes.
	const std::string errors[] = { "", "4", "-1", "1a", " 1", "1 ",
		"123456789012345678901234567890", "4294967298", std::string(97, '0') + "1" };
	Commands expected = { CONFIG, ACTIVE };

	start();
	EXPECT_NEXT(sample_menu());
	for (const std::string &e : errors) {
		SCOPED_TRACE("entry '" + e + "'");
		send("1\n");
		EXPECT_NEXT(selection_screen("radio1", SAMPLE));
		send(e + "\n");
		EXPECT_NEXT(DEVICE_BAD_ENTRY + "\n");
		EXPECT_NEXT(sample_menu());
		expected.insert(expected.end(), { ACTIVE, LIST, CONFIG, ACTIVE });
	}
	send("1\n");
	EXPECT_NEXT(selection_screen("radio1", SAMPLE));
	send("0\n");
	EXPECT_NEXT(DEVICE_NOT_CHANGED + "\n");
	EXPECT_NEXT(sample_menu());
	expected.insert(expected.end(), { ACTIVE, LIST, CONFIG, ACTIVE });
	leave();
	EXPECT_EQ(world_commands(world), expected);
}

TEST_P(DeviceSelectionTest, EndOfInputAtTheSelectionChangesNothingThenTheMenuEnds)
{
	start();
	EXPECT_NEXT(sample_menu());
	send("1\n");
	EXPECT_NEXT(selection_screen("radio1", SAMPLE));
	send("\x04");
	EXPECT_NEXT(DEVICE_NOT_CHANGED + "\n");
	EXPECT_NEXT(sample_menu());
	EXPECT_EQ(exit_status(), 0);
	EXPECT_EQ(world_commands(world), (Commands{ CONFIG, ACTIVE, ACTIVE,
	    LIST, CONFIG, ACTIVE }));
}

// A number and an extra Enter in one burst: the Enter cuts the showing of
// the change short, and the next configuration query must still reach the
// server after the change, or the menu would offer the old device's items.
TEST_P(DeviceSelectionTest, ACutChangeReachesTheServerBeforeTheNextQuery)
{
	struct Step {
		const char *entry, *name;
		bool rx, ctcss;
	} const steps[] = {
		{ "1\n\n", "Radio3", false, false },
		{ "2\n\n", "radio1", true, true },
	};
	std::string active = "radio1";
	Commands expected = { CONFIG, ACTIVE };

	start();
	EXPECT_NEXT(sample_menu());
	for (int round = 0; round < 50; round++) {
		const Step &s = steps[round % 2];

		SCOPED_TRACE(round);
		send("1\n");
		EXPECT_NEXT(selection_screen(active, SAMPLE));
		send(s.entry);
		EXPECT_NEXT(menu_screen(s.name, s.rx, s.ctcss, false));
		expected.insert(expected.end(), { ACTIVE, LIST,
		    active_command(s.name), CONFIG, ACTIVE });
		active = s.name;
	}
	leave();
	EXPECT_EQ(world_commands(world), expected);
	EXPECT_EQ(world_stderr(world), "");
}

// Whatever a name holds, the driver's handler gets it back as one word,
// exactly: the menu quotes it where the console's parser needs that.
TEST_P(DeviceSelectionTest, EveryNameReachesTheDriverExactly)
{
	// In byte order, as the menu lists them.
	const std::vector<std::string> names = { "", " radio1", "a\"b c\"d", "a\\b",
		std::string(200, 'n'), "radio one" };
	std::vector<std::string> listed = names;
	listed[3] = "a\\\\b";
	std::vector<std::vector<std::string>> want;
	std::string active = names[0];

	world_set_names(world, names);
	start();
	EXPECT_NEXT(menu_screen(active, true, true, false));
	for (size_t i = 0; i < names.size(); i++) {
		SCOPED_TRACE(names[i].substr(0, 10));
		send("1\n");
		EXPECT_NEXT(selection_screen(active, listed));
		send(std::to_string(i + 1) + "\n");
		EXPECT_NEXT(active_changed(names[i]));
		EXPECT_NEXT(menu_screen(names[i], true, true, false));
		want.push_back({ "tarv", "active", names[i] });
		active = names[i];
	}
	leave();
	std::vector<std::vector<std::string>> all = world_words(world), got;
	std::copy_if(all.begin(), all.end(), std::back_inserter(got),
	    [](const std::vector<std::string> &w) { return w.size() == 3 && w[1] == "active"; });
	EXPECT_EQ(got, want);
	EXPECT_EQ(world_stderr(world), "");
}

// Names that fill more than the 255 bytes of one list line: only whole
// names are listed, standard error says the list was cut, and any of them
// works. 16 names of 26 characters: nine arrive whole and the tenth is cut.
// Ten names that fill the 255 bytes exactly, the comma after the tenth just
// past them: all ten are whole. A list that follows the console's start-up
// warning is told and judged as the same list alone.
TEST_P(DeviceSelectionTest, ACutListShowsOnlyWholeNamesAndSaysSo)
{
	struct Case {
		std::vector<int> lengths;
		size_t whole;
	} const cases[] = {
		{ std::vector<int>(16, 26), 9 },
		{ { 24, 24, 24, 24, 24, 24, 24, 24, 24, 30, 8, 8, 8, 8, 8, 8 }, 10 },
	};
	for (bool warning : { false, true })
	for (const auto &c : cases) {
		auto seen = [warning](const std::string &screen) {
			return warning ? warned(screen) : screen;
		};
		std::vector<std::string> names, shown;
		for (size_t i = 0; i < c.lengths.size(); i++) {
			char name[16];	// room for any int, as 32-bit g++ asks

			snprintf(name, sizeof(name), "rad-%02d-", (int)i);
			names.push_back(name + std::string((size_t)c.lengths[i] - 7, 'x'));
		}
		shown.assign(names.begin(), names.begin() + (long)c.whole);
		const std::string &last = shown.back();

		SCOPED_TRACE(c.whole);
		SCOPED_TRACE(warning ? "after the console's warning" : "alone");
		world_set_names(world, names);
		if (warning) {
			ASSERT_NO_FATAL_FAILURE(start_warned());
		} else {
			start();
		}
		EXPECT_NEXT(seen(menu_screen(names[0], true, true, false)));
		send("1\n");
		EXPECT_NEXT(seen(selection_screen(names[0], shown)));
		send(std::to_string(c.whole) + "\n");
		EXPECT_NEXT((warning ? NO_CONFIG + "\n" : "") + active_changed(last));
		EXPECT_NEXT(seen(menu_screen(last, true, true, false)));
		leave();
		EXPECT_EQ(world_stderr(world), (warning ? WARNED_NO_CONFIG : "") + LIST_CUT);
		EXPECT_EQ(world_commands(world), (Commands{ CONFIG, ACTIVE, ACTIVE, LIST,
		    active_command(last), CONFIG, ACTIVE }));
		ASSERT_NO_FATAL_FAILURE(renew());
	}
}

// A name that would drive the terminal is listed escaped, and so is a
// backslash, so that no two names look alike; the driver still gets the
// name's bytes, and its own answer is relayed as it is.
TEST_P(DeviceSelectionTest, NamesWithControlBytesAreListedEscaped)
{
	const std::vector<std::string> names = { "back\\slash", "cr\rname",
		"esc\x1b[2Jape", "plain", "r\x1b", "r\\x1b", "tab\there" };
	const std::vector<std::string> listed = { "back\\\\slash", "cr\\rname",
		"esc\\x1b[2Jape", "plain", "r\\x1b", "r\\\\x1b", "tab\\there" };

	world_set_names(world, names);
	start();
	EXPECT_NEXT(menu_screen(names[0], true, true, false));
	send("1\n");
	EXPECT_NEXT(selection_screen(names[0], listed));
	send("3\n");
	EXPECT_NEXT(active_changed(names[2]));
	EXPECT_NEXT(menu_screen(names[2], true, true, false));
	leave();
	EXPECT_EQ(world_words(world).at(4),
	    (std::vector<std::string>{ "tarv", "active", names[2] }));
}

INSTANTIATE_BACKENDS(DeviceSelectionTest);
