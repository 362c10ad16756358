// Faults through a terminal: children ending during reads, children that
// outlive their pipe, end of input at every prompt, odd bytes and big output,
// output that never pauses, descriptors across passes, a failed start.
#include "../support/proc_watch.h"
#include "../support/texts.h"
#include "../support/timing.h"
#include "../support/world.h"

#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <string>
#include <vector>

// A cut relay whose child lives two seconds: the next command waits for it
// one, says so, and its end is a SIGCHLD during whatever the menu waits in
// next.
class LingeringChildTest : public SimWorldTest {
protected:
	void SetUp() override
	{
		SimWorldTest::SetUp();
		world.faults = PRINT_PARAMS + "=silent";
		// Long enough to outlive the menu's one-second wait after the cut
		// at any speed; the test then waits for its end.
		world.extra_env.push_back("TARV_SIM_LIFETIME=" +
		    std::to_string(lifetime_s));
		start();
		EXPECT_NEXT(sample_menu());
	}
	const int lifetime_s = bound_ms(2000) / 1000;

	// Until the child left running has ended, and the menu collected it.
	void wait_for_its_end()
	{
		ASSERT_TRUE(session_shrinks_to(pty.pid, 1, lifetime_s * 1000 + 10000));
	}
	void leave_child_running()
	{
		send("P\n");
		pty_drain(pty, 100);
		send("\n");
		EXPECT_NEXT(sample_menu());
	}
};

TEST_F(LingeringChildTest, ItsEndDuringThePromptReadsChangesNothing)
{
	leave_child_running();
	// the child ends while the menu prompt reads
	ASSERT_NO_FATAL_FAILURE(wait_for_its_end());
	send("w\n");
	EXPECT_NEXT("Parameters of Tarv device [radio1] saved\n");
	EXPECT_NEXT(sample_menu());

	leave_child_running();
	send("5\n");
	EXPECT_NEXT("Current Rx squelch level of [radio1]: 350\n" +
	    SQUELCH_PROMPT);
	// ... while a level prompt reads
	ASSERT_NO_FATAL_FAILURE(wait_for_its_end());
	send("250\n");
	EXPECT_NEXT("Rx squelch level of [radio1] set to 250\n");
	EXPECT_NEXT(sample_menu());

	leave_child_running();
	send("1\n");
	ASSERT_TRUE(pty_expect(pty, DEVICE_PROMPT));
	// ... while the device selection reads
	ASSERT_NO_FATAL_FAILURE(wait_for_its_end());
	send("3\n");
	EXPECT_NEXT(active_changed("radio2"));
	EXPECT_NEXT(menu_screen("radio2", true, false, false));

	// Every child has been collected: the session holds the menu alone.
	EXPECT_TRUE(session_shrinks_to(pty.pid, 1));
	leave();
	// Each is named once it has ended: it never got through.
	const std::string still = still_running(PRINT_PARAMS) +
	    printed_nothing(PRINT_PARAMS);
	EXPECT_EQ(world_stderr(world), still + still + still + NOTE_UNSAVED);
}

// The simulator's faults and odd children, one session each.
class FaultTest : public SimWorldTest {};

// The menu stopped (^Z) while it waits for a cut console, past the wait's
// second, and the console ending meanwhile: once the menu runs again it
// looks at the console before it warns: it is not called running, only
// told, as any console that wrote nothing, to have printed nothing.
TEST_F(FaultTest, AConsoleThatEndedWhileTheMenuWasStoppedIsNotCalledRunning)
{
	world.faults = PRINT_PARAMS + "=silent";
	world.extra_env.push_back("TARV_SIM_LIFETIME=3");
	start();
	EXPECT_NEXT(sample_menu());
	send("P\n\n");
	// That wait is the menu's one poll(); its relays and reads select().
	int waited = 0;
	while (wchan_of(pty.pid) != "do_sys_poll" && waited < bound_ms(5000)) {
		usleep(2000);
		waited += 2;
	}
	ASSERT_EQ(wchan_of(pty.pid), "do_sys_poll");
	ASSERT_EQ(kill(pty.pid, SIGSTOP), 0);
	int64_t stopped = mono_ms();
	for (waited = 0; state_of(pty.pid) != 'T' && waited < 5000; waited += 10)
		usleep(10000);
	ASSERT_EQ(state_of(pty.pid), 'T');
	// The console ends at its lifetime, and the second passes.
	ASSERT_TRUE(live_children_drop_to(pty.pid, 0, 10000));
	while (mono_ms() - stopped < 1500)
		usleep(10000);
	ASSERT_EQ(world_stderr(world), "") << "the menu stopped after its wait";
	ASSERT_EQ(kill(pty.pid, SIGCONT), 0);
	EXPECT_NEXT(sample_menu());
	leave();
	EXPECT_EQ(world_stderr(world), printed_nothing(PRINT_PARAMS));
}

// After the dialog's message the menu's next read ends the program with 0;
// nothing is sent after the commands that showed the level.
TEST_F(FaultTest, EndOfInputAtEveryLevelPromptIsNoValue)
{
	using Commands = std::vector<std::string>;
	struct Case {
		const char *item;
		std::string prompt, unchanged;
		Commands shown;
	} const cases[] = {
		{ "3\n", RX_VOICE_PROMPT, RX_VOICE_NOT_CHANGED + "\n",
		    { LEVEL_DISPLAY, RX_VOICE } },
		{ "5\n", SQUELCH_PROMPT, SQUELCH_NOT_CHANGED + "\n", { SQUELCH } },
		{ "6\n", TX_VOICE_PROMPT, TX_VOICE_NOT_CHANGED + "\n", { TX_VOICE } },
		{ "8\n", TX_CTCSS_PROMPT, TX_CTCSS_NOT_CHANGED + "\n", { TX_CTCSS } },
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.item);
		World w;
		PtySession p;
		ASSERT_TRUE(world_init(w));
		w.extra_env.push_back("TARV_SIM_DISPLAY_LINES=1");
		ASSERT_TRUE(pty_start(p, { TARV_MENU_SIM_BIN }, world_env(w),
		    w.dir + "/stderr"));
		ASSERT_TRUE(pty_next_is(p, sample_menu()));
		pty_send(p, c.item);
		ASSERT_TRUE(pty_expect(p, c.prompt));
		pty_send(p, "\x04");
		EXPECT_TRUE(pty_next_is(p, c.unchanged + sample_menu())) << pty_rest(p);
		EXPECT_EQ(pty_wait_exit(p), 0);
		EXPECT_EQ(pty_rest(p), "");
		Commands expected = { CONFIG, ACTIVE };
		expected.insert(expected.end(), c.shown.begin(), c.shown.end());
		expected.insert(expected.end(), { CONFIG, ACTIVE });
		EXPECT_EQ(world_commands(w), expected);
		pty_close(p);
		world_remove(w);
	}
}

// Standard error is a file opened write-only, on which perror cannot reopen
// its stream, and no descriptor is left for the pipe: both messages about
// that one failure name its cause.
TEST_F(FaultTest, BothMessagesOfAFailedStartNameTheSameCause)
{
	// One descriptor to spare: the loader needs it, the pipe needs two.
	start({ "/usr/bin/prlimit", "--nofile=4", TARV_MENU_SIM_BIN });
	EXPECT_EQ(exit_status(), 255);
	EXPECT_EQ(pty.screen, "");
	EXPECT_EQ(world_stderr(world), NO_PIPE + NO_DATA);
	EXPECT_EQ(world_commands(world), std::vector<std::string>{});
}

// Output that never pauses: a line typed meanwhile still ends the relay,
// because standard input is looked at before the pipe.
TEST_F(FaultTest, EnterCutsACommandWhoseOutputNeverPauses)
{
	world.faults = PRINT_PARAMS + "=flood";
	start();
	EXPECT_NEXT(sample_menu());
	send("P\n");
	ASSERT_TRUE(pty_expect(pty, "ffff"));
	send("\n");
	// However many more came before the cut, nothing else did.
	size_t from = pty.cursor;
	ASSERT_TRUE(pty_expect(pty, sample_menu())) << pty_rest(pty).substr(0, 200);
	std::string more = pty.screen.substr(from, pty.cursor - sample_menu().size() - from);
	size_t other = more.find_first_not_of('f');
	EXPECT_EQ(other, std::string::npos) << "after the flood: " <<
	    more.substr(other == std::string::npos ? 0 : other, 200);
	leave();
}

// Every kind of pass, and at each prompt the menu holds its three standard
// descriptors and nothing else: no query, relay or selection leaks one.
TEST_F(FaultTest, NoPassLeavesADescriptorBehind)
{
	const struct {
		const char *line;
		const std::string *prompt;
	} steps[] = {
		{ "x\n", nullptr }, { "p\n", nullptr }, { "1\n", &DEVICE_PROMPT },
		{ "0\n", nullptr }, { "1\n", &DEVICE_PROMPT }, { "2\n", nullptr },
		{ "5\n", &SQUELCH_PROMPT }, { "\n", nullptr }, { "t\n", nullptr },
		{ "6\n", &TX_VOICE_PROMPT }, { "\n", nullptr }, { "w\n", nullptr },
	};
	const std::string prompt = "\n" + MENU_PROMPT;

	world.display_updates = 1;
	start();
	ASSERT_TRUE(pty_expect(pty, prompt));
	EXPECT_EQ(count_fds_of(pty.pid), 3);
	for (int round = 0; round < 3; round++)
		for (const auto &step : steps) {
			SCOPED_TRACE(step.line);
			send(step.line);
			ASSERT_TRUE(pty_expect(pty, step.prompt ? *step.prompt : prompt));
			EXPECT_EQ(count_fds_of(pty.pid), 3);
		}
	leave();
}

TEST_F(FaultTest, NulBytesAndMissingLineFeedsPassUnchanged)
{
	world.faults = CONFIG + "=raw:1,1,0;" + PRINT_PARAMS + "=nulbytes";
	start();
	EXPECT_NEXT(sample_menu());	// a reply cut by the end of output still counts
	send("P\n");
	EXPECT_NEXT(std::string("a\0b\0c\n", 6));
	EXPECT_NEXT(sample_menu());
	leave();
}

TEST_F(FaultTest, AMegabyteOfOutputIsRelayedWhole)
{
	std::string line(63, 'm'), all;

	world.faults = PRINT_PARAMS + "=megabyte";
	for (int i = 0; i < 16384; i++)
		all += line + "\n";
	start();
	EXPECT_NEXT(sample_menu());
	send("P\n");
	ASSERT_NO_FATAL_FAILURE(next(all, 60000));
	EXPECT_NEXT(sample_menu());
	leave();
}

TEST_F(FaultTest, AMegabyteConfigurationReplyIsAParseError)
{
	world.faults = CONFIG + "=megabyte";
	start();
	EXPECT_EQ(exit_status(), 255);
	EXPECT_EQ(pty.screen, "");
	// Its first line, 63 bytes, is the reply.
	EXPECT_EQ(world_stderr(world), config_parse_error(std::string(63, 'm')));
	EXPECT_TRUE(session_shrinks_to(pty.pid, 0));
}

// Soak, not timed: never-ending relays each cut short by Enter, half of
// them before the console wrote a byte. At each menu after a cut the menu
// holds its three standard descriptors again.
TEST_F(FaultTest, TwoHundredCutRelaysEachComeBackAndLeaveNothingRunning)
{
	world.faults = PRINT_PARAMS + "=endless";
	start();
	EXPECT_NEXT(sample_menu());
	for (int i = 0; i < 200; i++) {
		SCOPED_TRACE(i);
		if (i % 2 == 0) {
			send("P\n");
			ASSERT_TRUE(pty_expect(pty, "Rx level: ["));
			send("\n");
		} else {
			send("P\n\n");
		}
		ASSERT_TRUE(pty_expect(pty, sample_menu()));
		ASSERT_EQ(count_fds_of(pty.pid), 3);
	}
	// Each cut child dies at its next write to the closed pipe, and is reaped.
	EXPECT_TRUE(session_shrinks_to(pty.pid, 1));
	leave();
	EXPECT_EQ(world_stderr(world), "");
}

// A relayed command that ends without a byte never got through: the
// operator is told which, and the menu goes on as before. One that Enter
// cut short and that outlives the wait for it is named as still running.
TEST_F(FaultTest, ARelayThatPrintsNothingIsNamedUnlessEnterCutIt)
{
	struct Case {
		std::string fault;
		int lifetime_s;		// natively; stretched under emulation
		const char *typed;
		std::string prompt;
		const char *then;
		std::string error;
	} const cases[] = {
		{ PRINT_PARAMS + "=none", 1, "P\n", "", "",
		    printed_nothing(PRINT_PARAMS) },
		{ SQUELCH + "250=none", 1, "5\n", SQUELCH_PROMPT, "250\n",
		    printed_nothing(SQUELCH + "250") },
		{ PRINT_PARAMS + "=silent", 3, "P\n\n", "", "",
		    still_running(PRINT_PARAMS) },
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.fault);
		world.faults = c.fault;
		// The silent one must outlive the menu's one-second wait at any speed.
		world.extra_env.push_back("TARV_SIM_LIFETIME=" +
		    std::to_string(bound_ms(c.lifetime_s * 1000) / 1000));
		start();
		EXPECT_NEXT(sample_menu());
		send(c.typed);
		if (!c.prompt.empty()) {
			ASSERT_TRUE(pty_expect(pty, c.prompt));
			send(c.then);
		}
		EXPECT_TRUE(pty_expect(pty, sample_menu())) << pty_rest(pty);
		leave();
		EXPECT_EQ(world_stderr(world), c.error);
		ASSERT_NO_FATAL_FAILURE(renew());
	}
}

// The note tells what reached the driver: a W that printed nothing, or
// whose answer is a console's complaint, saved nothing; a level set or a
// device change refused so changed nothing, and an auto-detection whose
// console complained.
TEST_F(FaultTest, TheNoteCountsOnlyWhatTheDriverAnswered)
{
	const std::string unable = "reply:" + unable_to_connect(world);
	const std::string &menu = sample_menu();
	struct Step {
		const char *typed;
		std::string shows;
	};
	const std::vector<Step> set = { { "5\n", SQUELCH_PROMPT },
		{ "250\n", menu } };
	std::vector<Step> set_and_save = set;
	set_and_save.push_back({ "W\n", menu });
	std::vector<Step> set_change_save = set;
	set_change_save.insert(set_change_save.end(), { { "1\n", DEVICE_PROMPT },
	    { "2\n", menu }, { "W\n", menu } });
	const struct Case {
		std::string fault;
		std::vector<Step> steps;
		std::string err;
	} cases[] = {
		{ WRITE_PARAMS + "=none", set_and_save,
		    printed_nothing(WRITE_PARAMS) + NOTE_UNSAVED },
		{ WRITE_PARAMS + "=" + unable, set_and_save,
		    did_not_reach(WRITE_PARAMS, unable_to_connect(world)) + NOTE_UNSAVED },
		{ WRITE_PARAMS + "=reply:" + no_such_command(WRITE_PARAMS), set_and_save,
		    did_not_reach(WRITE_PARAMS, no_such_command(WRITE_PARAMS)) +
		    NOTE_UNSAVED },
		// the complaint after a start-up warning of the console
		{ WRITE_PARAMS + "=raw:Unable to open specified master config file 'x', using "
		    "built-in defaults\n" + unable_to_connect(world) + "\n",
		    set_and_save, did_not_reach(WRITE_PARAMS, unable_to_connect(world)) +
		    NOTE_UNSAVED },
		{ SQUELCH + "250=" + unable, set,
		    did_not_reach(SQUELCH + "250", unable_to_connect(world)) },
		{ SQUELCH + "250=reply:" + no_such_command(SQUELCH + "250"), set,
		    did_not_reach(SQUELCH + "250", no_such_command(SQUELCH + "250")) },
		{ AUTO_RX_NOISE + "=" + unable, { { "2\n", menu } },
		    did_not_reach(AUTO_RX_NOISE, unable_to_connect(world)) },
		// a detection may run on after its console gave up in silence
		{ AUTO_RX_NOISE + "=none", { { "2\n", menu } },
		    printed_nothing(AUTO_RX_NOISE) + NOTE_UNSAVED },
		{ active_command("radio1") + "=reply:" +
		    no_such_command(active_command("radio1")), set_change_save,
		    did_not_reach(active_command("radio1"),
		    no_such_command(active_command("radio1"))) },
		// as the driver answers them
		{ "", set_and_save, "" },
		{ "", set_change_save, NOTE_UNSAVED_BEFORE_CHANGE },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.fault + " " + std::to_string(c.steps.size()));
		world.faults = c.fault;
		start();
		EXPECT_NEXT(menu);
		for (const Step &step : c.steps) {
			send(step.typed);
			ASSERT_TRUE(pty_expect(pty, step.shows)) << pty_rest(pty);
		}
		leave();
		EXPECT_EQ(world_stderr(world), c.err);
		ASSERT_NO_FATAL_FAILURE(renew());
	}
}

// The command is named escaped, as every diagnostic names server bytes: a
// device name holding ESC never reaches the terminal raw.
TEST_F(FaultTest, ARelayThatPrintsNothingIsNamedEscaped)
{
	const std::string name = "esc\x1b[2Jape";

	world_set_names(world, { name, "radio1" });
	world.faults = active_command(name) + "=none";
	start();
	EXPECT_NEXT(menu_screen(name, true, true, false));
	send("1\n");
	EXPECT_NEXT(selection_screen(name, { "esc\\x1b[2Jape", "radio1" }));
	send("1\n");
	EXPECT_NEXT(menu_screen(name, true, true, false));
	leave();
	EXPECT_EQ(world_stderr(world),
	    printed_nothing(active_command("esc\\x1b[2Jape")));
}

// At a descriptor limit that leaves room for the plain items alone, a cut
// showing and every command after it work as they do: the cut console's
// descriptors go before the next command takes its own.
TEST_F(FaultTest, AtTheLeastDescriptorLimitCutShowingsWorkAsPlainItems)
{
	start({ "/usr/bin/prlimit", "--nofile=6", TARV_MENU_SIM_BIN });
	EXPECT_NEXT(sample_menu());
	send("3\n");
	ASSERT_NO_FATAL_FAILURE(cut_level_display("\n", 450));
	send("\n");
	EXPECT_NEXT(RX_VOICE_NOT_CHANGED + "\n");
	EXPECT_NEXT(sample_menu());
	send("W\n\n");
	EXPECT_NEXT(sample_menu());
	send("5\n");
	EXPECT_NEXT("Current Rx squelch level of [radio1]: 350\n" +
	    SQUELCH_PROMPT);
	send("250\n");
	EXPECT_NEXT("Rx squelch level of [radio1] set to 250\n");
	EXPECT_NEXT(sample_menu());
	send("1\n");
	EXPECT_NEXT(selection_screen("radio1", { "Radio3", "radio1", "radio2" }));
	send("3\n");
	EXPECT_NEXT(active_changed("radio2"));
	EXPECT_NEXT(menu_screen("radio2", true, false, false));
	leave();
	// the squelch was set after the W
	EXPECT_EQ(world_stderr(world), NOTE_UNSAVED);
	EXPECT_EQ(world_commands(world), (std::vector<std::string>{ CONFIG, ACTIVE,
	    LEVEL_DISPLAY, RX_VOICE, CONFIG, ACTIVE,
	    WRITE_PARAMS, CONFIG, ACTIVE,
	    SQUELCH, SQUELCH + "250", CONFIG, ACTIVE,
	    ACTIVE, LIST, active_command("radio2"), CONFIG, ACTIVE }));
}

// Started holding descriptors 3 to 1030, the menu gets a pipe that select()
// cannot watch: that is what it says, never that Asterisk gave no reply.
TEST_F(FaultTest, APipePastWhatSelectWatchesIsNamedAsTheCause)
{
	struct rlimit rl;
	LaunchState launch;

	ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &rl), 0);
	if (rl.rlim_max < 1100)
		GTEST_SKIP() << "the descriptor limit is too low to test";
	rl.rlim_cur = 1100;
	ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &rl), 0);
	for (int fd = 3; fd <= 1030; fd++)
		launch.stray_fds.push_back(fd);
	start({}, launch);
	EXPECT_EQ(exit_status(), 255);
	EXPECT_EQ(pty.screen, "");
	EXPECT_EQ(world_stderr(world), "Error: cannot wait for the reply to \"" +
	    CONFIG + "\": descriptor 1031 is past the 1024 that select() can "
	    "watch (too many open descriptors)\n");
}
