// What only a real Asterisk can show: a user the control socket refuses,
// and a streaming handler in the server that stops when Enter cuts it.
#include "../proc_watch.h"
#include "../world.h"

#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <string>
#include <vector>

using Commands = std::vector<std::string>;

class RealServerTest : public WorldTest {
protected:
	Backend backend() const override { return BACKEND_ASTERISK; }
};

// The count of handlers in the server still playing slow output, once it
// has fallen to want or ms have passed.
static std::string streams_after(const std::string &want, int ms)
{
	std::string n;
	struct timespec pause = { 0, 20 * 1000000L };

	for (int waited = 0; waited <= ms; waited += 20) {
		if ((n = asterisk_rx("tarv test streams")) == want + "\n")
			break;
		nanosleep(&pause, nullptr);
	}
	return n;
}

TEST_F(RealServerTest, EnterCutsTheMeterAndTheHandlerInTheServerStops)
{
	start();
	EXPECT_NEXT(sample_menu());
	send("3\n");
	ASSERT_TRUE(pty_expect(pty, "\rRx level: ["));
	EXPECT_EQ(asterisk_rx("tarv test streams"), "1\n");
	send("\n");
	ASSERT_TRUE(pty_expect(pty, "Current Rx voice level of [radio1]: 450\n"
	    "Enter new value (0-999, or CR for none): "));
	// The menu closed the pipe; the console died of it, and the server's
	// handler saw the console hang up.
	EXPECT_EQ(streams_after("0", 5000), "0\n");
	send("\n");
	EXPECT_NEXT("Rx voice setting not changed\n");
	EXPECT_NEXT(sample_menu());
	leave();
	EXPECT_EQ(world_commands(world), (Commands{ "tarv tune menu-support 0",
	    "tarv active", "tarv tune menu-support b", "tarv tune menu-support c",
	    "tarv tune menu-support 0", "tarv active" }));
}

TEST_F(RealServerTest, AUserWhomTheSocketRefusesEndsWith255)
{
	std::string menu = world.dir + "/tarv-tune-menu";

	// A copy of the release binary where nobody may run it.
	ASSERT_EQ(chmod(world.dir.c_str(), 0755), 0);
	ASSERT_EQ(system(("cp '" TARV_MENU_RELEASE_BIN "' '" + menu + "'").c_str()), 0);	// NOLINT(cert-env33-c)
	start({ "/usr/bin/setpriv", "--reuid=nobody", "--regid=nogroup",
	    "--clear-groups", menu });
	EXPECT_EQ(exit_status(), 255);
	EXPECT_EQ(pty.screen, "");
	EXPECT_EQ(world_stderr(world), config_parse_error(unable_to_connect(world),
	    HINT_NOT_CONNECTED));
	EXPECT_EQ(world_commands(world), Commands{});
}
