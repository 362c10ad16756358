// One full session under valgrind's memcheck: every item of the menu, with
// the test tone off and then on, each dialog answered twice in different ways.
#include "../support/texts.h"
#include "../support/world.h"

#include <iterator>
#include <sstream>
#include <string>

#ifdef TARV_VALGRIND
// A valgrind that knows no pidfd_open (syscall 434) answers it ENOSYS,
// which the menu copes with, and says so in its log, five lines each time:
// those lines go, and every other line stays.
static std::string without_pidfd_notes(const std::string &log)
{
	std::istringstream in(log);
	std::string line, kept;
	int skip = 0;

	while (std::getline(in, line)) {
		if (line.find("WARNING: unhandled") != std::string::npos &&
		    line.find("syscall: 434") != std::string::npos)
			skip = 5;
		if (skip > 0 && line.compare(0, 2, "--") == 0) {
			skip--;
			continue;
		}
		skip = 0;
		kept += line + "\n";
	}
	return kept;
}
#endif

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
	EXPECT_EQ(without_pidfd_notes(read_file(log)), "");
#endif
}
