// The installed program itself, with the simulator placed at its fixed
// server path in a private mount namespace.
#include "../support/proc_watch.h"
#include "../support/texts.h"
#include "../support/world.h"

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

// Runs the release binary with /usr/sbin/asterisk replaced by the file sim
// (or hidden when sim is empty) inside a namespace of its own.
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

// The release binary, with the simulator at the fixed server path.
class InstalledProgramTest : public SimWorldTest {};

TEST_F(InstalledProgramTest, TheReleaseBinaryRunsTheServerAtItsFixedPath)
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
	    CONFIG, ACTIVE, PRINT_PARAMS, CONFIG, ACTIVE }));
	EXPECT_EQ(world_stderr(world), "");
}

// A server that cannot be run: the child says why on the program's own
// standard error, and the query that got no reply says so too; at the least
// descriptor limit the menu starts at as well.
TEST_F(InstalledProgramTest, AServerThatCannotBeRunEndsWith255AndSaysWhy)
{
	std::string why = namespace_refused();
	if (!why.empty())
		GTEST_SKIP() << why;
	const std::string not_executable = world.dir + "/not-executable";
	ASSERT_EQ(system(("echo > '" + not_executable + "'").c_str()), 0);	// NOLINT(cert-env33-c)
	const struct {
		std::string server, cause;
		bool least_limit;
	} cases[] = {
		{ "", "No such file or directory", false },
		{ not_executable, "Permission denied", false },
		{ "", "No such file or directory", true },
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.cause + (c.least_limit ? ", 6 descriptors" : ""));
		PtySession p;
		std::vector<std::string> argv = in_namespace(c.server);

		if (c.least_limit)
			argv.insert(argv.begin(), { "/usr/bin/prlimit", "--nofile=6" });
		ASSERT_TRUE(pty_start(p, argv, world_env(world),
		    world.dir + "/stderr"));
		pid_t session = p.pid;
		EXPECT_EQ(pty_wait_exit(p), 255);
		EXPECT_EQ(p.screen, "");
		EXPECT_EQ(world_stderr(world), "Error: cannot run /usr/sbin/asterisk: " +
		    c.cause + "\n" + no_reply(CONFIG));
		EXPECT_TRUE(session_shrinks_to(session, 0));	// nothing left running
		pty_close(p);
	}
}

TEST(ReleaseBinary, HoldsOnlyTheFixedServerPath)
{
	std::string bin = read_file(TARV_MENU_RELEASE_BIN);

	EXPECT_NE(bin.find(std::string("/usr/sbin/asterisk\0", 19)), std::string::npos);
	EXPECT_EQ(bin.find(TARV_SIM_BIN), std::string::npos);
	EXPECT_EQ(bin.find("TARV_SIM"), std::string::npos);
	// The seam that fails a launch on request is the test build's alone.
	EXPECT_EQ(bin.find("TARV_FAIL_LAUNCH"), std::string::npos);
	EXPECT_EQ(bin.find("__wrap_pipe2"), std::string::npos);
	EXPECT_EQ(bin.find("TARV_FAIL_EXEC"), std::string::npos);
	EXPECT_EQ(bin.find("__wrap_execl"), std::string::npos);
	std::string faulty = read_file(TARV_MENU_FAULTY_BIN);
	EXPECT_NE(faulty.find("TARV_FAIL_LAUNCH"), std::string::npos);
	EXPECT_NE(faulty.find("TARV_FAIL_EXEC"), std::string::npos);
}
