// The simulator world shared by the end-to-end tests.
#include "sim_world.h"

#include <fstream>
#include <sstream>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

// Gives a test its own folder for the simulator's state, log and error output, and drives the menu
// program against it on a pseudo-terminal. The path made at setup goes into the program's
// environment, the simulator commands and the log reading, so the folder must exist before those
// are used. Screens are built as whole texts and compared exactly with what the program prints.
bool world_init(SimWorld &w)
{
	char tmpl[] = "/tmp/tarv-test-XXXXXX";

	if (mkdtemp(tmpl) == nullptr)
		return false;
	w.dir = tmpl;
	return true;
}

void world_remove(SimWorld &w)
{
	// An empty name means that no folder was made or that it is already removed, so a repeated
	// call does nothing.
	if (!w.dir.empty()) {
		// NOLINTNEXTLINE(cert-env33-c): a fixed command on the test's own folder
		EXPECT_EQ(system(("rm -rf '" + w.dir + "'").c_str()), 0);
	}
	w.dir.clear();
}

std::vector<std::string> world_env(const SimWorld &w)
{
	// This is the whole environment the menu gets: pty_start() passes it to execve, and nothing of
	// the test runner's own is added.
	std::vector<std::string> env = {
		"PATH=/usr/bin:/bin",
		"TERM=dumb",
		"TARV_SIM_STATE=" + w.dir + "/state",
		"TARV_SIM_LOG=" + w.dir + "/log",
		"TARV_SIM_FAST=1",
		"TARV_SIM_FAULTS=" + w.faults,
	};
	env.insert(env.end(), w.extra_env.begin(), w.extra_env.end());
	return env;
}

void world_sim(const SimWorld &w, const std::string &command)
{
	// The shell reads this line, so command must not hold a single quote.
	std::string cmd = "TARV_SIM_STATE='" + w.dir + "/state' '" TARV_SIM_BIN
	    "' -rx '" + command + "' >/dev/null";

	ASSERT_EQ(system(cmd.c_str()), 0) << cmd;	// NOLINT(cert-env33-c): fixed text
}

std::string read_file(const std::string &path)
{
	std::ifstream f(path, std::ios::binary);
	std::stringstream ss;

	ss << f.rdbuf();
	return ss.str();
}

std::vector<std::string> world_commands(const SimWorld &w)
{
	std::istringstream log(read_file(w.dir + "/log"));
	std::vector<std::string> commands;
	const std::string head = "[asterisk] [-rx] [";
	std::string line;

	while (std::getline(log, line)) {
		// The head is 18 characters long, so "[asterisk] [-rx] [abc]", 22 in all, gives the 3
		// characters from offset 18, "abc". A further "] [" would mean one more argument.
		if (line.compare(0, head.size(), head) == 0 && line.back() == ']' &&
		    line.find("] [", head.size()) == std::string::npos)
			commands.push_back(line.substr(head.size(),
			    line.size() - head.size() - 1));
		else
			commands.push_back("BAD ARGV: " + line);
	}
	return commands;
}

std::string world_stderr(const SimWorld &w)
{
	return read_file(w.dir + "/stderr");
}

std::string menu_screen(const std::string &active, bool rx, bool ctcss,
    bool tone)
{
	const std::string na = "Does not apply to this Tarv device configuration\n";
	std::string s = "\nActive Tarv device is [" + active + "]\n";

	s += "1) Select Tarv device\n";
	s += "2) " + (rx ? "Auto-Detect Rx Noise Level Value (with no carrier)\n" : na);
	s += "3) Set Rx Voice Level (using display)\n";
	s += "4) " + (rx ? "Auto-Detect Rx CTCSS Level Value (with carrier + CTCSS)\n" : na);
	s += "5) " + (rx ? "Set Rx Squelch Level\n" : na);
	s += tone ? "6) Set Transmit Voice Level and send test tone (no CTCSS)\n"
	    : "6) Set Transmit Voice Level\n";
	// ctcss is looked at first: without it the tone makes no difference to this entry.
	s += "8) " + (!ctcss ? na : tone ?
	    "Set Transmit CTCSS Level and send CTCSS tone\n" :
	    std::string("Set Transmit CTCSS Level\n"));
	s += "9) " + (rx ? "Auto-Detect Rx Voice Level Value (with carrier + 1KHz @ 3KHz Dev)\n" : na);
	s += "P) Print Current Parameter Values\n";
	s += std::string("T) Toggle Transmit Test Tone/Keying (currently ") +
	    (tone ? "Enabled" : "Disabled") + ")\n";
	s += "W) Write (Save) Current Parameter Values\n";
	s += "0) Exit Menu\n";
	s += "\nPlease enter your selection now: ";
	return s;
}

const std::string &sample_menu()
{
	static const std::string menu = menu_screen("radio1", true, true, false);

	return menu;
}

void MenuTest::leave()
{
	send("0\n");
	EXPECT_EQ(exit_status(), 0);
}

void MenuTest::SetUp()
{
	ASSERT_TRUE(world_init(world));
}

void MenuTest::TearDown()
{
	// The terminal is closed first because that kills a program still running, which could
	// otherwise write into the folder during its removal.
	pty_close(pty);
	world_remove(world);
}

void MenuTest::start(const std::vector<std::string> &argv)
{
	std::vector<std::string> av = argv;

	if (av.empty())
		av.push_back(TARV_MENU_SIM_BIN);
	ASSERT_TRUE(pty_start(pty, av, world_env(world), world.dir + "/stderr"));
}

void MenuTest::next(const std::string &text, int timeout_ms)
{
	// Kept from before the call, since pty_next_is() moves the cursor even when the text differs.
	size_t at = pty.cursor;

	if (!pty_next_is(pty, text, timeout_ms))
		FAIL() << "screen differs at offset " << at << "\nexpected:\n" << text
		       << "\nactual:\n" << pty.screen.substr(at, text.size() + 200);
}
