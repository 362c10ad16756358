// The menu as operators run it against a real Asterisk: not root, from a
// folder they cannot read, without the console's configuration, and with
// every console slot of the server taken.
#include "../world.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

using Commands = std::vector<std::string>;

static const std::string CONFIG = "tarv tune menu-support 0";
static const std::string ACTIVE = "tarv active";

class OperatorTest : public WorldTest {
protected:
	Backend backend() const override { return BACKEND_ASTERISK; }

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

// The console warns first that it takes its built-in defaults: each query
// passes the warning on to standard error and reads the answer after it;
// each shown command's output starts with it.
TEST_F(OperatorTest, AnOperatorWhoCannotReadTheConsolesConfigurationGetsTheMenu)
{
	const std::string warning = "Unable to open specified master config file '"
	    TARV_ASTERISK_PREFIX "/etc/asterisk/asterisk.conf', using built-in defaults";
	const std::string warned = "Asterisk warned: \"" + warning + "\"\n";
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
	EXPECT_EQ(world_stderr(world), warned + warned);
	EXPECT_EQ(world_commands(world), (Commands{ CONFIG, ACTIVE,
	    "tarv tune menu-support 2", CONFIG, ACTIVE }));
}

// With all 128 console slots held, a level set never reaches the server:
// the console prints nothing, and the operator is told which set was lost.
// The next query gets no reply either, and the program ends as before.
TEST_F(OperatorTest, ALevelSetThatFindsNoConsoleSlotIsNamed)
{
	HeldConsoles held;
	std::string why;

	start();
	EXPECT_NEXT(sample_menu());
	send("5\n");
	EXPECT_NEXT("Current Rx squelch level of [radio1]: 350\n"
	    "Enter new Squelch setting (0-999, or C/R for none): ");
	ASSERT_TRUE(asterisk_hold_consoles(held, 128, why)) << why;
	send("250\n");
	EXPECT_EQ(exit_status(), 255);
	asterisk_free_consoles(held);
	EXPECT_EQ(pty_rest(pty), "");
	EXPECT_EQ(world_stderr(world),
	    "Error: Asterisk printed nothing for \"tarv tune menu-support e250\"\n"
	    "Error: Asterisk gave no reply to \"tarv tune menu-support 0\"\n");
	// The held consoles' own displays are in the record too.
	Commands got = world_commands(world);
	got.erase(std::remove(got.begin(), got.end(), "tarv tune menu-support b"),
	    got.end());
	EXPECT_EQ(got, (Commands{ CONFIG, ACTIVE, "tarv tune menu-support e" }));
}
