// The worlds of the end-to-end tests: the simulator, or a real Asterisk.
#include "world.h"

#include <fstream>
#include <iostream>
#include <sstream>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

// Sets up, drives and removes the server that an end-to-end test talks to, and builds the screens
// and messages the test expects. The simulator is steered through files in a temporary folder and
// environment variables, a real Asterisk through the asterisk_ helpers. SetUp makes the folder,
// start serves the world and runs the program on a pty, next compares its output, and TearDown
// undoes it all. The server is brought up once, on first need, so server_up and driver_loaded must
// be set before that.
bool world_init(World &w)
{
	char tmpl[] = "/tmp/tarv-test-XXXXXX";

	// mkdtemp writes the final name over the X's, hence a writable array. The folder is recorded
	// only on success, so a failure leaves world_remove nothing new to delete.
	if (mkdtemp(tmpl) == nullptr)
		return false;
	w.dir = tmpl;
	return true;
}

void world_remove(World &w)
{
	// The server is released while its folder still exists, since asterisk_prepare was given that
	// folder to work with.
	if (w.backend == BACKEND_ASTERISK)
		asterisk_release(w.server);
	if (!w.dir.empty()) {
		// NOLINTNEXTLINE(cert-env33-c): a fixed command on the test's own folder
		EXPECT_EQ(system(("rm -rf '" + w.dir + "'").c_str()), 0);
	}
	// An empty name marks the folder as gone, so a second call does not run rm again.
	w.dir.clear();
}

// Returns the environment for the program under test. For Asterisk it is only PATH and TERM: the
// faults, display_updates and extra_env reach the program with the simulator alone.
std::vector<std::string> world_env(const World &w)
{
	std::vector<std::string> env = { "PATH=/usr/bin:/bin", "TERM=dumb" };

	if (w.backend == BACKEND_ASTERISK)
		return env;
	env.insert(env.end(), {
		"TARV_SIM_STATE=" + w.dir + "/state",
		"TARV_SIM_LOG=" + w.dir + "/log",
		"TARV_SIM_FAST=1",
		"TARV_SIM_FAULTS=" + w.faults,
	});
	// A negative count leaves the variable unset, while 0 is passed on as a value.
	if (w.display_updates >= 0)
		env.push_back("TARV_SIM_DISPLAY_LINES=" + std::to_string(w.display_updates));
	env.insert(env.end(), w.extra_env.begin(), w.extra_env.end());
	return env;
}

static void write_file(const std::string &path, const std::string &text)
{
	std::ofstream f(path, std::ios::binary | std::ios::trunc);

	f << text;
	// Flushing here makes a failed open or write show up at once, and not later as a puzzling
	// screen.
	ASSERT_TRUE(f.flush()) << path;
}

// The simulator's server state, as the file beside its state names it.
static void sim_server_state(const World &w, const char *state)
{
	write_file(w.dir + "/state.server", state);
}

void world_serve(World &w)
{
	std::string why;

	if (w.served)
		return;
	// Set before the work starts, so a start that failed is not tried again by a later call.
	w.served = true;
	// A stopped server takes precedence over a missing driver. With both present no server state
	// is written at all.
	if (w.backend == BACKEND_SIM) {
		if (!w.server_up)
			sim_server_state(w, "down");
		else if (!w.driver_loaded)
			sim_server_state(w, "nodriver");
		return;
	}
	ASSERT_TRUE(asterisk_prepare(w.server, w.dir, why)) << why;
	if (!w.server_up)
		return;
	ASSERT_TRUE(asterisk_boot(w.server, w.driver_loaded, why)) << why;
	if (w.display_updates >= 0)
		asterisk_rx("tarv test meter " + std::to_string(w.display_updates));
}

void world_run(World &w, const std::string &command)
{
	// A fatal check inside world_serve returns only from that function; this wrapper makes the
	// caller stop too.
	ASSERT_NO_FATAL_FAILURE(world_serve(w));
	if (w.backend == BACKEND_ASTERISK) {
		asterisk_rx(command);
		// Clears the record so that this setup command does not turn up among those world_commands
		// returns.
		asterisk_rx("tarv test log clear");
		return;
	}
	std::string cmd = "TARV_SIM_STATE='" + w.dir + "/state' '" TARV_SIM_BIN
	    "' -rx '" + command + "' >/dev/null";

	ASSERT_EQ(system(cmd.c_str()), 0) << cmd;	// NOLINT(cert-env33-c): fixed text
}

void world_stop_server(World &w)
{
	if (w.backend == BACKEND_ASTERISK)
		asterisk_halt(w.server);
	else
		sim_server_state(w, "down");
}

std::string world_socket(const World &w)
{
	return w.backend == BACKEND_ASTERISK ? asterisk_socket_path :
	    "/var/run/asterisk/asterisk.ctl";
}

std::string world_menu_bin(const World &w)
{
	return w.backend == BACKEND_ASTERISK ? TARV_MENU_RELEASE_BIN : TARV_MENU_SIM_BIN;
}

std::string read_file(const std::string &path)
{
	std::ifstream f(path, std::ios::binary);
	std::stringstream ss;

	ss << f.rdbuf();
	return ss.str();
}

// The test module's record: one "[TEXT]" line per command.
static std::vector<std::string> asterisk_commands()
{
	std::istringstream log(asterisk_rx("tarv test log"));
	std::vector<std::string> commands;
	std::string line;

	while (std::getline(log, line)) {
		// The length check keeps a lone "[" from passing as both brackets; "[]" is a valid record
		// of an empty command.
		if (line.size() >= 2 && line.front() == '[' && line.back() == ']')
			commands.push_back(line.substr(1, line.size() - 2));
		else
			commands.push_back("BAD RECORD: " + line);
	}
	return commands;
}

std::vector<std::string> world_commands(const World &w)
{
	if (w.backend == BACKEND_ASTERISK)
		return asterisk_commands();

	std::istringstream log(read_file(w.dir + "/log"));
	std::vector<std::string> commands;
	const std::string head = "[asterisk] [-rx] [";
	std::string line;

	while (std::getline(log, line)) {
		// The command must be one single argument: a further "] [" marks the line as bad. The head
		// is 18 characters, so "[asterisk] [-rx] [tarv]", 23 long, yields the 4 characters from
		// position 18, "tarv". An empty line fails the first comparison, so back() is not reached
		// for it.
		if (line.compare(0, head.size(), head) == 0 && line.back() == ']' &&
		    line.find("] [", head.size()) == std::string::npos)
			commands.push_back(line.substr(head.size(),
			    line.size() - head.size() - 1));
		else
			commands.push_back("BAD ARGV: " + line);
	}
	return commands;
}

std::string world_stderr(const World &w)
{
	return read_file(w.dir + "/stderr");
}

// Builds the whole menu screen, prompt included. rx decides items 2, 4, 5 and 9, ctcss decides
// item 8, and tone changes the wording of 6, 8 and T. An item that does not apply keeps its
// number, and there is no item 7.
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
	// A device without CTCSS gets the "does not apply" text whatever tone says.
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

const std::string HINT_NOT_CONNECTED = "Hint: Asterisk is not running, or "
    "this user may not use its control socket: start Asterisk, or run this as "
    "root or as a member of the group that owns the socket\n";
const std::string HINT_NO_DRIVER = "Hint: Asterisk has no tarv commands: the "
    "tarv channel driver is not loaded (check: asterisk -rx \"module show like "
    "tarv\")\n";

std::string config_parse_error(const std::string &excerpt, const std::string &hint)
{
	return "Error parsing device parameters\nAsterisk replied: \"" + excerpt +
	    "\"\n" + hint;
}

std::string unable_to_connect(const World &w)
{
	return "Unable to connect to remote asterisk (does " + world_socket(w) +
	    " exist?)";
}

std::string no_such_command(const std::string &command)
{
	// The console's help names the first two words here.
	size_t second = command.find(' ', command.find(' ') + 1);

	// For "tarv tune menu-support 0" the spaces are at 4 and 9, so the help names "tarv tune".
	// With one or two words the search ends at npos and substr keeps the whole command.
	return "No such command '" + command + "' (type 'core show help " +
	    command.substr(0, second) + "' for other possible commands)";
}

std::string selection_screen(const std::string &active,
    const std::vector<std::string> &names)
{
	std::string s = "\nActive Tarv device is [" + active + "]\n"
	    "Please select from the following Tarv devices:\n";
	// Numbering starts at 1 because 0 is the exit; an empty list leaves just the heading and the
	// exit line.
	for (size_t i = 0; i < names.size(); i++)
		s += std::to_string(i + 1) + ") Device [" + names[i] + "]\n";
	return s + "0) Exit Selection\nEnter make your selection now: ";
}

const std::string &sample_menu()
{
	// Built on the first call and kept, so the returned reference stays valid for later callers.
	static const std::string menu = menu_screen("radio1", true, true, false);

	return menu;
}

void WorldTest::leave()
{
	send("0\n");
	EXPECT_EQ(exit_status(), 0);
}

std::string backend_name(const ::testing::TestParamInfo<Backend> &info)
{
	// GoogleTest allows only letters, digits and underscores in a parameter's name, which both of
	// these keep to.
	return info.param == BACKEND_ASTERISK ? "asterisk" : "sim";
}

void WorldTest::SetUp()
{
	world.backend = backend();
	if (world.backend == BACKEND_ASTERISK) {
		std::string why = asterisk_refused();

		// CI asks for the tier, so there a refusal fails instead.
		if (!why.empty() && getenv("TARV_ASTERISK_REQUIRED") != nullptr)
			FAIL() << why;
		// Skipping returns from SetUp before a folder is made. TearDown still runs, so the cleanup
		// has to cope with an empty folder name.
		if (!why.empty())
			GTEST_SKIP() << why;
	}
	ASSERT_TRUE(world_init(world));
}

void WorldTest::TearDown()
{
	// The terminal is closed first, and the daemon's log is printed before world_remove releases
	// the server and deletes the folder.
	pty_close(pty);
	if (world.backend == BACKEND_ASTERISK && HasFailure())
		std::cerr << "daemon log:\n" << asterisk_daemon_log(world.server);
	world_remove(world);
}

void WorldTest::start(const std::vector<std::string> &argv)
{
	std::vector<std::string> av = argv;

	ASSERT_NO_FATAL_FAILURE(world_serve(world));
	// An empty argv stands for the menu program built for this backend.
	if (av.empty())
		av.push_back(world_menu_bin(world));
	ASSERT_TRUE(pty_start(pty, av, world_env(world), world.dir + "/stderr"));
}

void WorldTest::next(const std::string &text, int timeout_ms)
{
	// The position is saved before the comparison, which may move the cursor, so that the message
	// shows the output from where the expected text should have begun, plus up to 200 characters
	// more.
	size_t at = pty.cursor;

	if (!pty_next_is(pty, text, timeout_ms))
		FAIL() << "screen differs at offset " << at << "\nexpected:\n" << text
		       << "\nactual:\n" << pty.screen.substr(at, text.size() + 200);
}
