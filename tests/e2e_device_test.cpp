// Device selection through a terminal: listing, choosing, entry errors and
// the failing device-list replies.
#include "sim_world.h"

#include <string>
#include <vector>

using Commands = std::vector<std::string>;

static const std::string CONFIG = "tarv tune menu-support 0";
static const std::string ACTIVE = "tarv active";
static const std::string LIST = "tarv tune menu-support 1";

// The selection screen after choosing item 1, for the given listing.
static std::string selection(const std::string &active,
    const std::vector<std::string> &names)
{
	std::string s = "\nActive Tarv device is [" + active + "]\n"
	    "Please select from the following Tarv devices:\n";
	for (size_t i = 0; i < names.size(); i++)
		s += std::to_string(i + 1) + ") Device [" + names[i] + "]\n";
	return s + "0) Exit Selection\nEnter make your selection now: ";
}

static const std::vector<std::string> SAMPLE = { "Radio3", "radio1", "radio2" };

TEST_F(MenuTest, ChoosingADeviceMakesTheMenuFollowIt)
{
	struct Case {
		const char *entry, *name;
		bool rx, ctcss;
	} const cases[] = {
		{ "3\n", "radio2", true, false },
		{ "1\n", "Radio3", false, false },
		{ "2\n", "radio1", true, true },
	};
	std::string active = "radio1";
	Commands expected = { CONFIG, ACTIVE };

	start();
	EXPECT_NEXT(sample_menu());
	for (const auto &c : cases) {
		SCOPED_TRACE(c.name);
		send("1\n");
		EXPECT_NEXT(selection(active, SAMPLE));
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

TEST_F(MenuTest, EntriesOutsideZeroToTheCountChangeNothing)
{
	const char *errors[] = { "", "4", "-1", "1a", " 1", "1 ",
		"123456789012345678901234567890", "4294967298" };
	Commands expected = { CONFIG, ACTIVE };

	start();
	EXPECT_NEXT(sample_menu());
	for (const char *e : errors) {
		SCOPED_TRACE(std::string("entry '") + e + "'");
		send("1\n");
		EXPECT_NEXT(selection("radio1", SAMPLE));
		send(std::string(e) + "\n");
		EXPECT_NEXT("Entry Error, Tarv device not changed\n");
		EXPECT_NEXT(sample_menu());
		expected.insert(expected.end(), { ACTIVE, LIST, CONFIG, ACTIVE });
	}
	send("1\n");
	EXPECT_NEXT(selection("radio1", SAMPLE));
	send("0\n");
	EXPECT_NEXT("Tarv device not changed\n");
	EXPECT_NEXT(sample_menu());
	expected.insert(expected.end(), { ACTIVE, LIST, CONFIG, ACTIVE });
	leave();
	EXPECT_EQ(world_commands(world), expected);
}

TEST_F(MenuTest, EndOfInputAtTheSelectionChangesNothingThenTheMenuEnds)
{
	start();
	EXPECT_NEXT(sample_menu());
	send("1\n");
	EXPECT_NEXT(selection("radio1", SAMPLE));
	send("\x04");
	EXPECT_NEXT("Tarv device not changed\n");
	EXPECT_NEXT(sample_menu());
	EXPECT_EQ(exit_status(), 0);
	EXPECT_EQ(world_commands(world), (Commands{ CONFIG, ACTIVE, ACTIVE,
	    LIST, CONFIG, ACTIVE }));
}

TEST_F(MenuTest, EmptyNamesAreListedAndSentAsTheyStand)
{
	world.faults = LIST + "=reply:a,,b";
	start();
	EXPECT_NEXT(sample_menu());
	send("1\n");
	EXPECT_NEXT(selection("radio1", { "", "a", "b" }));
	send("1\n");
	EXPECT_NEXT("Tarv device [] not found\n");
	EXPECT_NEXT(sample_menu());
	leave();
	EXPECT_EQ(world_commands(world), (Commands{ CONFIG, ACTIVE, ACTIVE,
	    LIST, "tarv active ", CONFIG, ACTIVE }));
}

TEST_F(MenuTest, ALongNameIsCutTo98CharactersInTheCommand)
{
	const std::string name(200, 'n');

	world.faults = LIST + "=reply:" + name;
	start();
	EXPECT_NEXT(sample_menu());
	send("1\n");
	EXPECT_NEXT(selection("radio1", { name }));
	send("1\n");
	EXPECT_NEXT("Tarv device [" + name.substr(0, 98 - 12) + "] not found\n");
	EXPECT_NEXT(sample_menu());
	leave();
	EXPECT_EQ(world_commands(world).at(4), "tarv active " + name.substr(0, 86));
}

TEST_F(MenuTest, ANulFirstListIsAParseErrorAndTheMenuComesBack)
{
	world.faults = LIST + "=nul";
	start();
	EXPECT_NEXT(sample_menu());
	send("1\n");
	EXPECT_NEXT("\nActive Tarv device is [radio1]\n");
	EXPECT_NEXT(sample_menu());
	EXPECT_EQ(world_stderr(world), "Error parsing Tarv device information\n");
	leave();
}

TEST_F(MenuTest, AnEmptyListLineEndsWith255Silently)
{
	for (const char *mode : { "empty", "none" }) {
		SCOPED_TRACE(mode);
		SimWorld w;
		PtySession p;
		ASSERT_TRUE(world_init(w));
		w.faults = LIST + "=" + mode;
		ASSERT_TRUE(pty_start(p, { TARV_MENU_SIM_BIN }, world_env(w),
		    w.dir + "/stderr"));
		ASSERT_TRUE(pty_next_is(p, sample_menu()));
		pty_send(p, "1\n");
		EXPECT_EQ(pty_wait_exit(p), 255);
		EXPECT_EQ(pty_rest(p), "\nActive Tarv device is [radio1]\n");
		EXPECT_EQ(world_stderr(w), "");
		pty_close(p);
		world_remove(w);
	}
}
