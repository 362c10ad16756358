// Device selection through a terminal, against each server: listing,
// choosing and entry errors.
#include "world.h"

#include <string>
#include <vector>

using Commands = std::vector<std::string>;

static const std::string CONFIG = "tarv tune menu-support 0";
static const std::string ACTIVE = "tarv active";
static const std::string LIST = "tarv tune menu-support 1";

static const std::vector<std::string> SAMPLE = { "Radio3", "radio1", "radio2" };

TEST_P(MenuTest, ChoosingADeviceMakesTheMenuFollowIt)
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
		EXPECT_NEXT(std::string("Active Tarv device changed to [") + c.name + "]\n");
		EXPECT_NEXT(menu_screen(c.name, c.rx, c.ctcss, false));
		expected.insert(expected.end(), { ACTIVE, LIST,
		    std::string("tarv active ") + c.name, CONFIG, ACTIVE });
		active = c.name;
	}
	leave();
	EXPECT_EQ(world_commands(world), expected);
	EXPECT_EQ(world_stderr(world), "");
}

TEST_P(MenuTest, EntriesOutsideZeroToTheCountChangeNothing)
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
		EXPECT_NEXT("Entry Error, Tarv device not changed\n");
		EXPECT_NEXT(sample_menu());
		expected.insert(expected.end(), { ACTIVE, LIST, CONFIG, ACTIVE });
	}
	send("1\n");
	EXPECT_NEXT(selection_screen("radio1", SAMPLE));
	send("0\n");
	EXPECT_NEXT("Tarv device not changed\n");
	EXPECT_NEXT(sample_menu());
	expected.insert(expected.end(), { ACTIVE, LIST, CONFIG, ACTIVE });
	leave();
	EXPECT_EQ(world_commands(world), expected);
}

TEST_P(MenuTest, EndOfInputAtTheSelectionChangesNothingThenTheMenuEnds)
{
	start();
	EXPECT_NEXT(sample_menu());
	send("1\n");
	EXPECT_NEXT(selection_screen("radio1", SAMPLE));
	send("\x04");
	EXPECT_NEXT("Tarv device not changed\n");
	EXPECT_NEXT(sample_menu());
	EXPECT_EQ(exit_status(), 0);
	EXPECT_EQ(world_commands(world), (Commands{ CONFIG, ACTIVE, ACTIVE,
	    LIST, CONFIG, ACTIVE }));
}

// A number and an extra Enter in one burst: the Enter cuts the showing of
// the change short, and the next configuration query must still reach the
// server after the change, or the menu would offer the old device's items.
TEST_P(MenuTest, ACutChangeReachesTheServerBeforeTheNextQuery)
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
		    std::string("tarv active ") + s.name, CONFIG, ACTIVE });
		active = s.name;
	}
	leave();
	EXPECT_EQ(world_commands(world), expected);
	EXPECT_EQ(world_stderr(world), "");
}
