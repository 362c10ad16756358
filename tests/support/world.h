// One test's private server, the simulator or a real Asterisk daemon, in a
// fresh folder, and the menu started against it on a pseudo-terminal or
// with pipes.
#ifndef TARV_TESTS_WORLD_H
#define TARV_TESTS_WORLD_H

#include "../asterisk/asterisk_server.h"
#include "pty_session.h"
#include "texts.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

enum Backend { BACKEND_SIM, BACKEND_ASTERISK };

struct World {
	Backend backend = BACKEND_SIM;
	std::string dir;
	std::string faults;			// simulator only: TARV_SIM_FAULTS
	std::vector<std::string> extra_env;	// simulator only
	int display_updates = -1;		// the level display's updates; -1: endless
	bool server_up = true;			// the server runs when the menu starts
	bool driver_loaded = true;		// the tarv driver is in the server
	bool served = false;
	AsteriskServer server;
};

bool world_init(World &w);
void world_remove(World &w);
std::vector<std::string> world_env(const World &w);

// Brings the server up as the world's settings say; once per world.
void world_serve(World &w);

// Runs one command outside the record of commands, to set the scene.
void world_run(World &w, const std::string &command);

// Sets the server's device list to names, which may hold any byte but NUL,
// in that order, the first active, each with the configuration 1,1,0 and
// radio1's levels; at most 16. Outside the record of commands, as world_run.
void world_set_names(World &w, const std::vector<std::string> &names);

// Stops the server in the middle of a session.
void world_stop_server(World &w);

// The server's control socket, as its "Unable to connect" message names it.
std::string world_socket(const World &w);

// The menu program this world runs: the release binary for a real server.
std::string world_menu_bin(const World &w);

// What the menu runs as /usr/sbin/asterisk in this world: the simulator, or
// the server itself (inside the tier's namespace).
std::string world_server_bin(const World &w);

// A copy of the world's menu in the world's folder, which becomes 0755, so
// that a user other than root may run it wherever the checkout lies.
std::string world_menu_copy(World &w);

// After the menu's end: waits, bounded, until the consoles it left held
// have been heard out, so that their commands have arrived.
void world_settle(const World &w);

// The command texts the server received, in order; for the simulator an
// argument vector that is not exactly "asterisk", "-rx", TEXT shows as
// "BAD ARGV: ...", and for the real server each is the words its handler
// got, joined by single blanks.
std::vector<std::string> world_commands(const World &w);

// The words each command that reached the driver's handlers gave them, in
// order: the console's split of the text, for either server.
std::vector<std::vector<std::string>> world_words(const World &w);

// STDIN_WRITE_ONLY: /dev/null open for writing alone, as nohup leaves a
// terminal's place, and STDIN_DIRECTORY: the world's folder, so that every
// read fails.
enum StdinKind { STDIN_PIPE, STDIN_FILE, STDIN_DEVNULL, STDIN_WRITE_ONLY,
    STDIN_DIRECTORY };
struct PipedRun {
	std::string out, err;
	int status = -1;	// -1: killed or timed out
};

// Runs the menu (the world's menu binary unless argv is given) with input
// on standard input (a pipe written at once and then closed, a file, or
// /dev/null), standard output and standard error captured, exactly the
// world's environment, and the launch state; kills it after timeout_ms.
// It runs in a session of its own, so without a controlling terminal;
// after it ends, output still arriving from its children is read for up
// to a second more.
PipedRun world_run_piped(World &w, StdinKind kind, const std::string &input,
    const std::vector<std::string> &argv = {}, const LaunchState &launch = {},
    int timeout_ms = 20000);

// How many bytes the C library's stream takes in by its first read of a
// pipe (STDIN_PIPE) or of a file in dir (STDIN_FILE) that holds more than
// it can take: measured with a real stream, so that a test expects what a
// build of the menu on stdio would do. 0 after a failure, which is told.
size_t stdio_first_read(StdinKind kind, const std::string &dir);

std::string world_stderr(const World &w);
std::string read_file(const std::string &path);

// The screen that every pass of the main loop shows: the driver's line on
// the active device, then the menu (texts.h) and its prompt.
std::string menu_screen(const std::string &active, bool rx, bool ctcss,
    bool tone);

// The console's complaints, as the world's server words them.
std::string unable_to_connect(const World &w);
std::string no_such_command(const std::string &command);

// The selection screen of item 1, for the given listing.
std::string selection_screen(const std::string &active,
    const std::vector<std::string> &names);

// The menu of the sample's active device, radio1, with the tone off.
const std::string &sample_menu();

// A screen whose first relay starts with the console's warning NO_CONFIG.
std::string warned(const std::string &screen);

// A pass of radio1 whose display of the active device a waiting line cut
// short: the empty line, then the menu without the device's line.
std::string cut_pass(bool tone = false);

// Fixture: a world, and the menu on a terminal.
class WorldTest : public ::testing::Test {
protected:
	World world;
	PtySession pty;

	virtual Backend backend() const { return BACKEND_SIM; }
	void SetUp() override;
	void TearDown() override;
	// Serves the world and starts the given program (the world's menu by
	// default) in the given launch state.
	void start(const std::vector<std::string> &argv = {},
	    const LaunchState &launch = {});
	// Starts the menu with every console warning first, as the real one
	// does for an operator who cannot read asterisk.conf (NO_CONFIG).
	void start_warned();
	// Asserts that the screen goes on with exactly text.
	void next(const std::string &text, int timeout_ms = 10000);
	void send(const std::string &line) { pty_send(pty, line); }
	// The menu's status once it has ended and its consoles with it.
	int exit_status(int timeout_ms = 10000);
	// Chooses 0 and expects the program to end with status 0.
	void leave();
	// Cuts the receive voice dialog's level display, once it shows, with
	// cut (Enter, or a terminal's end of input), and expects radio1's
	// present level and the dialog's prompt after it.
	void cut_level_display(const std::string &cut, int level);
	// Ends this session and world and starts a fresh world of the same
	// server, for the next row of a table of whole sessions.
	void renew();
};

// The bases of the test files' fixtures, each named for what its file
// tests: the cases that need the simulator (its faults, its environment,
// its binary), and those that run against every server this test program
// has, each fixture given INSTANTIATE_BACKENDS in its file.
class SimWorldTest : public WorldTest {};

class EveryServerTest : public WorldTest,
    public ::testing::WithParamInterface<Backend> {
protected:
	Backend backend() const override { return GetParam(); }
};

// The servers of this test program: the simulator, or the real one.
const std::vector<Backend> &test_backends();

// The real server's harness (asterisk/asterisk_server.h) as the worlds and
// the shared suite reach it: through this table, so that only the test
// programs that have a real server hold that harness.
struct RealServer {
	std::string (*refused)();
	bool (*prepare)(AsteriskServer &s, const std::string &dir,
	    std::string &why);
	bool (*boot)(AsteriskServer &s, bool driver_loaded, std::string &why);
	void (*halt)(AsteriskServer &s);
	void (*release)(AsteriskServer &s);
	std::string (*rx)(const std::string &command);
	std::string (*daemon_log)(const AsteriskServer &s);
	bool (*hide_console_config)(std::string &why);
	std::vector<std::string> (*as_operator)(const std::string &program);
	const char *socket_path;
};

// This test program's real server; nullptr where it has none.
extern const RealServer *const real_server;
std::string backend_name(const ::testing::TestParamInfo<Backend> &info);

#define INSTANTIATE_BACKENDS(suite) INSTANTIATE_TEST_SUITE_P(On, suite, \
	::testing::ValuesIn(test_backends()), backend_name)

#define EXPECT_NEXT(text) ASSERT_NO_FATAL_FAILURE(next(text))

#endif
