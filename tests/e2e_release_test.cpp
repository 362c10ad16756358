// The installed program itself, with the simulator placed at its fixed
// server path in a private mount namespace.
#include "proc_watch.h"
#include "world.h"

#include <stdlib.h>
#include <unistd.h>

#include <string>

// Why the namespace cannot be had here, or "" when it can.
static std::string namespace_refused()
{
	if (geteuid() != 0)
		return "needs root for a private mount namespace";
	// NOLINTNEXTLINE(cert-env33-c): a fixed probe command
	if (system("unshare -m sh -c 'mount -t tmpfs tmpfs /mnt' 2>/dev/null") != 0)
		return "unshare -m or mount is refused on this machine";
	return "";
}

// Runs the release binary with /usr/sbin/asterisk replaced (or hidden when
// sim is empty) inside a namespace of its own.
static std::vector<std::string> in_namespace(const std::string &sim)
{
	std::string place = sim.empty() ? "" : "cp '" + sim + "' /usr/sbin/asterisk && ";
	std::string script =
	    "if [ -e /usr/sbin/asterisk ]; then "
	    "  mount --bind " + (sim.empty() ? std::string("/dev/null") : "'" + sim + "'") +
	    " /usr/sbin/asterisk || exit 99; "
	    "else mount -t tmpfs tmpfs /usr/sbin && " + place + "true || exit 99; fi; "
	    "exec '" TARV_MENU_RELEASE_BIN "'";
	return { "/usr/bin/unshare", "-m", "/bin/sh", "-c", script };
}

TEST_F(SimTest, TheReleaseBinaryRunsTheServerAtItsFixedPath)
{
	std::string why = namespace_refused();
	if (!why.empty())
		GTEST_SKIP() << why;
	start(in_namespace(TARV_SIM_BIN));
	EXPECT_NEXT(sample_menu());
	send("P\n");
	EXPECT_NEXT("Parameters of Tarv device [radio1]:\n");
	ASSERT_TRUE(pty_expect(pty, sample_menu()));
	leave();
	EXPECT_EQ(world_commands(world), (std::vector<std::string>{
	    "tarv tune menu-support 0", "tarv active", "tarv tune menu-support 2",
	    "tarv tune menu-support 0", "tarv active" }));
	EXPECT_EQ(world_stderr(world), "");
}

TEST_F(SimTest, AMissingServerEndsWith255AndPrintsNothing)
{
	std::string why = namespace_refused();
	if (!why.empty())
		GTEST_SKIP() << why;
	start(in_namespace(""));
	pid_t session = pty.pid;
	EXPECT_EQ(exit_status(), 255);
	EXPECT_EQ(pty.screen, "");
	EXPECT_EQ(world_stderr(world), "");
	EXPECT_TRUE(session_shrinks_to(session, 0));	// nothing left running
}

TEST(ReleaseBinary, HoldsOnlyTheFixedServerPath)
{
	std::string bin = read_file(TARV_MENU_RELEASE_BIN);

	EXPECT_NE(bin.find(std::string("/usr/sbin/asterisk\0", 19)), std::string::npos);
	EXPECT_EQ(bin.find(TARV_SIM_BIN), std::string::npos);
	EXPECT_EQ(bin.find("TARV_SIM"), std::string::npos);
}
