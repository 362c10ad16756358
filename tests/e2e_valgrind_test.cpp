// One full session, every menu item once, under valgrind's memcheck.
#include "texts.h"
#include "world.h"

#include <string>

TEST_F(SimTest, EveryItemOnceUnderMemcheckHasNoErrorsAndNoLeaks)
{
#ifndef TARV_VALGRIND
	GTEST_SKIP() << "valgrind is not installed, or this build is sanitized, "
	    "or cross-built (the build machine's valgrind cannot run its programs)";
#else
	const std::string &menu = sample_menu();
	const std::string log = world.dir + "/memcheck.log";
	// Each choice and the text that shows its dialog or its end.
	const struct {
		const char *line;
		const std::string *then;
	} steps[] = {
		{ "1\n", &DEVICE_PROMPT }, { "2\n", nullptr },
		{ "3\n", &RX_VOICE_PROMPT }, { "\n", nullptr },
		{ "4\n", nullptr }, { "5\n", &SQUELCH_PROMPT }, { "123\n", nullptr },
		{ "6\n", &TX_VOICE_PROMPT }, { "x\n", nullptr },
		{ "8\n", &TX_CTCSS_PROMPT },
		{ "77\n", nullptr }, { "9\n", nullptr }, { "p\n", nullptr },
		{ "t\n", nullptr }, { "6\n", &TX_VOICE_PROMPT }, { "\n", nullptr },
		{ "t\n", nullptr }, { "w\n", nullptr }, { "?\n", nullptr },
	};

	world.extra_env.push_back("TARV_SIM_DISPLAY_LINES=1");
	start({ TARV_VALGRIND, "--quiet", "--error-exitcode=99",
	    "--leak-check=full", "--show-leak-kinds=all",
	    "--errors-for-leak-kinds=all",
	    "--log-file=" + log, TARV_MENU_SIM_BIN });
	ASSERT_TRUE(pty_expect(pty, menu, 60000));
	for (const auto &s : steps) {
		SCOPED_TRACE(s.line);
		send(s.line);
		// "2\n" at the device prompt selects radio1 again, so the menu stays.
		ASSERT_TRUE(pty_expect(pty, s.then ? *s.then : "\n" + MENU_PROMPT,
		    60000));
	}
	send("0\n");
	EXPECT_EQ(exit_status(60000), 0) << read_file(log);
	EXPECT_EQ(read_file(log), "");
#endif
}
