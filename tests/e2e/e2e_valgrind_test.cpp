// One full session under valgrind's memcheck: every item of the menu, with
// the test tone off and then on, each dialog answered twice in different ways.
#include "../support/texts.h"
#include "../support/world.h"

#include <iterator>
#include <string>

// The whole menu under memcheck.
class MemcheckTest : public SimWorldTest {};

TEST_F(MemcheckTest, EveryItemUnderMemcheckHasNoErrorsAndNoLeaks)
{
#ifndef TARV_VALGRIND
	GTEST_SKIP() << "valgrind is not installed, or this build is sanitized, "
	    "or cross-built (the build machine's valgrind cannot run its programs)";
#else
	const std::string &menu = sample_menu();
	const std::string log = world.dir + "/memcheck.log";
	// The dialogs' answers in turn: a good one (device 2 is radio1 again, so
	// the menu stays), none, and a wrong one; each dialog gets two of them.
	const char *const answers[] = { "2\n", "\n", "x\n" };
	size_t answered = 0;

	world.extra_env.push_back("TARV_SIM_DISPLAY_LINES=1");
	start({ TARV_VALGRIND, "--quiet", "--error-exitcode=99",
	    "--leak-check=full", "--show-leak-kinds=all",
	    "--errors-for-leak-kinds=all",
	    "--log-file=" + log, TARV_MENU_SIM_BIN });
	ASSERT_TRUE(pty_expect(pty, menu, 60000));
	// Every item of the menu, with the tone off and then on; T between.
	for (bool tone : { false, true }) {
		for (const MenuItem &m : MENU_ITEMS) {
			if (m.item == '0' || m.item == 'T')
				continue;
			SCOPED_TRACE(std::string("item ") + m.item + (tone ? ", tone on" : ""));
			send(std::string(1, m.item) + "\n");
			if (m.dialog != nullptr) {
				const char *answer = answers[answered++ % std::size(answers)];

				ASSERT_TRUE(pty_expect(pty, *m.dialog, 60000));
				send(answer);
				if (m.asks_again && answer[0] != '\n') {
					ASSERT_TRUE(pty_expect(pty, *m.dialog, 60000));
					send("\n");
				}
			}
			ASSERT_TRUE(pty_expect(pty, "\n" + MENU_PROMPT, 60000));
		}
		send("t\n");
		ASSERT_TRUE(pty_expect(pty, "\n" + MENU_PROMPT, 60000));
	}
	send("?\n");
	ASSERT_TRUE(pty_expect(pty, "\n" + MENU_PROMPT, 60000));
	send("0\n");
	EXPECT_EQ(exit_status(60000), 0) << read_file(log);
	EXPECT_EQ(read_file(log), "");
#endif
}
