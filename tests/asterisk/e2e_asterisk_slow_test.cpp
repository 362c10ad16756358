// A command that stays silent past the remote console's 60 s: the console
// gives up, and the menu takes that for the end of the command's output.
#include "../support/texts.h"
#include "../support/world.h"

#include <string>
#include <vector>

using Commands = std::vector<std::string>;

class SlowRealServerTest : public WorldTest {
protected:
	Backend backend() const override { return BACKEND_ASTERISK; }
};

TEST_F(SlowRealServerTest, ACommandSilentForSixtySecondsComesBackToTheMenuEmpty)
{
	start();
	EXPECT_NEXT(sample_menu());
	// Auto-detection now stays silent for 65 s before its first dot.
	asterisk_rx("tarv test stall 65000");
	send("2\n");
	pty_drain(pty, 55000);
	EXPECT_EQ(pty_rest(pty), "");
	// The console ends at 60 s without a byte; what the server prints
	// after that is lost, and the menu comes back as if the command ended.
	EXPECT_TRUE(pty_next_is(pty, sample_menu(), 15000)) << pty_rest(pty);
	leave();
	EXPECT_EQ(world_commands(world), (Commands{ CONFIG, ACTIVE,
	    AUTO_RX_NOISE, CONFIG, ACTIVE }));
	// Not a byte came: the operator is told, and the menu goes on. The
	// detection runs on in the server, unsaved.
	EXPECT_EQ(world_stderr(world), printed_nothing(AUTO_RX_NOISE) +
	    NOTE_UNSAVED);
}
