// What only a real Asterisk can show: who may use the control socket, a
// streaming handler in the server that stops when Enter cuts it, the
// console's warnings of what it cannot read, and its limit of consoles.
#include "../support/proc_watch.h"
#include "../support/texts.h"
#include "../support/world.h"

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
	ASSERT_TRUE(pty_expect(pty, "Current Rx voice level of [radio1]: 450\n" +
	    RX_VOICE_PROMPT));
	// The menu closed the pipe; the console died of it, and the server's
	// handler saw the console hang up.
	EXPECT_EQ(streams_after("0", 5000), "0\n");
	send("\n");
	EXPECT_NEXT(RX_VOICE_NOT_CHANGED + "\n");
	EXPECT_NEXT(sample_menu());
	leave();
	EXPECT_EQ(world_commands(world), (Commands{ CONFIG, ACTIVE,
	    LEVEL_DISPLAY, RX_VOICE, CONFIG, ACTIVE }));
}

TEST_F(RealServerTest, AUserWhomTheSocketRefusesEndsWith255)
{
	// A copy of the release binary where nobody may run it.
	start(as_refused_user(world_menu_copy(world)));
	EXPECT_EQ(exit_status(), 255);
	EXPECT_EQ(pty.screen, "");
	EXPECT_EQ(world_stderr(world), config_parse_error(unable_to_connect(world),
	    HINT_NOT_CONNECTED));
	EXPECT_EQ(world_commands(world), Commands{});
}

// The socket is the group's, mode 0660: an operator in the group uses the
// console as root does; nobody else reaches it.
TEST_F(RealServerTest, AnOperatorInTheSocketsGroupUsesTheConsole)
{
	const struct {
		std::vector<std::string> argv;
		std::string out, err;
		int status;
	} cases[] = {
		{ { "/usr/sbin/asterisk" }, active_line("radio1") + "\n", "", 0 },
		{ as_operator("/usr/sbin/asterisk"), active_line("radio1") + "\n", "", 0 },
		{ as_refused_user("/usr/sbin/asterisk"), "",
		    unable_to_connect(world) + "\n", 1 },
	};

	for (const auto &c : cases) {
		SCOPED_TRACE(c.argv.front());
		std::vector<std::string> argv = c.argv;
		argv.insert(argv.end(), { "-rx", ACTIVE });
		PipedRun r = world_run_piped(world, STDIN_DEVNULL, "", argv);
		EXPECT_EQ(r.out, c.out);
		EXPECT_EQ(r.err, c.err);
		EXPECT_EQ(r.status, c.status);
	}
	start(as_operator(world_menu_copy(world)));
	EXPECT_NEXT(sample_menu());
	leave();
	EXPECT_EQ(world_stderr(world), "");
}

// What the console says, on standard error before the answer, when it
// cannot read its own configuration or the folder it runs in.
TEST_F(RealServerTest, TheConsoleWarnsOfWhatItCannotRead)
{
	const std::string version = "core show version";
	const std::string no_config = "Unable to open specified master config file '"
	    TARV_ASTERISK_PREFIX "/etc/asterisk/asterisk.conf', using built-in defaults\n";
	const std::string no_folder = "Unable to access the running directory "
	    "(Permission denied).  Changing to '/' for compatibility.\n";
	const std::string locked = world.dir + "/locked";
	LaunchState in_locked;
	in_locked.cwd = locked;
	const struct {
		bool hidden;
		std::vector<std::string> argv;
		LaunchState launch;
		std::string err;
	} cases[] = {
		{ false, as_operator("/usr/sbin/asterisk"), {}, "" },
		{ false, as_operator("/usr/sbin/asterisk"), in_locked, no_folder },
		{ true, { "/usr/sbin/asterisk" }, in_locked, "" },
		{ true, as_operator("/usr/sbin/asterisk"), {}, no_config },
		{ true, as_operator("/usr/sbin/asterisk"), in_locked, no_config + no_folder },
	};
	std::string why;

	ASSERT_EQ(mkdir(locked.c_str(), 0700), 0);
	ASSERT_EQ(chmod(world.dir.c_str(), 0755), 0);
	ASSERT_NO_FATAL_FAILURE(world_serve(world));
	for (const auto &c : cases) {
		SCOPED_TRACE(c.err);
		if (c.hidden) {
			ASSERT_TRUE(asterisk_hide_console_config(why)) << why;
		}
		std::vector<std::string> argv = c.argv;
		argv.insert(argv.end(), { "-rx", version });
		PipedRun r = world_run_piped(world, STDIN_DEVNULL, "", argv, c.launch);
		EXPECT_EQ(r.out.rfind("Asterisk " TARV_ASTERISK_RELEASE " ", 0), 0U) << r.out;
		EXPECT_EQ(r.out.find('\n'), r.out.size() - 1) << r.out;
		EXPECT_EQ(r.err, c.err);
		EXPECT_EQ(r.status, 0);
	}
}

// The server keeps 128 remote consoles at once: past them a console gets
// no answer. The server writes it "No more connections allowed" in place of
// its greeting and hangs up; the console writes its command all the same,
// and ends with 0, or of SIGPIPE when the hang-up came first, or says why
// on standard output then, and ends with 0. With SIGPIPE ignored it always
// ends with 0.
TEST_F(RealServerTest, WithEveryConsoleSlotHeldTheNextConsoleGetsNothing)
{
	const std::vector<std::string> query = { "/usr/sbin/asterisk", "-rx",
	    CONFIG };
	LaunchState no_sigpipe;
	no_sigpipe.ignore_sigpipe = true;
	HeldConsoles held;
	std::string why;
	struct timespec t0, t1;

	ASSERT_NO_FATAL_FAILURE(world_serve(world));
	EXPECT_TRUE(asterisk_hold_consoles(held, 127, why)) << why;
	PipedRun r = world_run_piped(world, STDIN_DEVNULL, "", query);
	EXPECT_EQ(r.out, "1,1,0\n");
	EXPECT_EQ(r.status, 0);
	EXPECT_TRUE(asterisk_hold_consoles(held, 1, why)) << why;
	for (int i = 0; i < 5; i++) {
		clock_gettime(CLOCK_MONOTONIC, &t0);
		r = world_run_piped(world, STDIN_DEVNULL, "", query, {}, 5000);
		clock_gettime(CLOCK_MONOTONIC, &t1);
		EXPECT_TRUE(r.out.empty() || r.out == BROKEN_PIPE + "\n") << r.out;
		EXPECT_EQ(r.err, "");
		EXPECT_TRUE(r.status == 0 || r.status == -1) << r.status;
		EXPECT_LT(t1.tv_sec - t0.tv_sec, 3);	// ended, not timed out
		r = world_run_piped(world, STDIN_DEVNULL, "", query, no_sigpipe);
		EXPECT_TRUE(r.out.empty() || r.out == BROKEN_PIPE + "\n") << r.out;
		EXPECT_EQ(r.err, "");
		EXPECT_EQ(r.status, 0);
	}
	asterisk_free_consoles(held);
}

// One line more in the console's own asterisk.conf, which it reads at every
// start, makes it warn before every answer: the menu tells each warning
// once and goes on, and a level set and a W reach the driver as ever. A
// missing include fails the whole file, so that the console warns of that
// too; an operator's console that asks for core dumps under a hard core
// limit of 0 warns that it cannot lift it.
TEST_F(RealServerTest, AConsoleWarnedOfItsConfigurationStillSetsAndSaves)
{
	const struct {
		std::string line, told;
		bool no_core;
	} cases[] = {
		{ "lockmode = bogus", asterisk_warned("'bogus' is not a valid setting "
		    "for the lockmode option, defaulting to 'lockfile'"), false },
		{ "entityid = zz", asterisk_warned("Invalid Entity ID 'zz' provided"),
		    false },
		{ "#include \"missing.conf\"", WARNED_NO_CONFIG + asterisk_warned("The "
		    "file 'missing.conf' was listed as a #include but it does not exist."),
		    false },
		{ "dumpcore = yes", asterisk_warned("Unable to disable core size "
		    "resource limit: Operation not permitted"), true },
	};

	for (const auto &c : cases) {
		SCOPED_TRACE(c.line);
		LaunchState launch;
		std::string why;

		launch.no_core = c.no_core;
		ASSERT_NO_FATAL_FAILURE(world_serve(world));
		ASSERT_TRUE(asterisk_add_console_config_line(c.line, why)) << why;
		start(as_operator(world_menu_copy(world)), launch);
		// A row whose menu ends early goes on to its checks.
		[this] {
			ASSERT_TRUE(pty_expect(pty, MENU_PROMPT)) << world_stderr(world);
			send("5\n");
			ASSERT_TRUE(pty_expect(pty, SQUELCH_PROMPT)) << pty_rest(pty);
			send("250\n");
			ASSERT_TRUE(pty_expect(pty, "Rx squelch level of [radio1] set to "
			    "250\n")) << pty_rest(pty);
			ASSERT_TRUE(pty_expect(pty, MENU_PROMPT)) << pty_rest(pty);
			send("W\n");
			ASSERT_TRUE(pty_expect(pty, MENU_PROMPT)) << pty_rest(pty);
		}();
		leave();
		// The test's own console reads the record.
		asterisk_restore_console_config();
		EXPECT_EQ(world_stderr(world), c.told);
		EXPECT_EQ(world_commands(world), (Commands{ CONFIG, ACTIVE, SQUELCH,
		    SQUELCH + "250", CONFIG, ACTIVE, WRITE_PARAMS, CONFIG, ACTIVE }));
		ASSERT_NO_FATAL_FAILURE(renew());
	}
}
