// One test's private driver simulator: state, argument log and faults in a
// fresh folder, and the menu started against it on a pseudo-terminal.
#ifndef TARV_TESTS_SIM_WORLD_H
#define TARV_TESTS_SIM_WORLD_H

#include "pty_session.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

struct SimWorld {
	std::string dir;
	std::string faults;			// TARV_SIM_FAULTS for the run
	std::vector<std::string> extra_env;
};

bool world_init(SimWorld &w);
void world_remove(SimWorld &w);
std::vector<std::string> world_env(const SimWorld &w);

// Runs the simulator directly, outside the log, to set the scene.
void world_sim(const SimWorld &w, const std::string &command);

// The command texts the simulator received, in order; an argument vector
// that is not exactly "asterisk", "-rx", TEXT shows as "BAD ARGV: ...".
std::vector<std::string> world_commands(const SimWorld &w);

std::string world_stderr(const SimWorld &w);
std::string read_file(const std::string &path);

// The screen that every pass of the main loop shows.
std::string menu_screen(const std::string &active, bool rx, bool ctcss,
    bool tone);

// The menu of the sample's active device, radio1, with the tone off.
const std::string &sample_menu();

// Fixture: a world, and the menu built for the simulator on a terminal.
class MenuTest : public ::testing::Test {
protected:
	SimWorld world;
	PtySession pty;

	void SetUp() override;
	void TearDown() override;
	// Starts the given program (the simulator build of the menu by default).
	void start(const std::vector<std::string> &argv = {});
	// Asserts that the screen goes on with exactly text.
	void next(const std::string &text, int timeout_ms = 10000);
	void send(const std::string &line) { pty_send(pty, line); }
	int exit_status(int timeout_ms = 10000) { return pty_wait_exit(pty, timeout_ms); }
	// Chooses 0 and expects the program to end with status 0.
	void leave();
};

#define EXPECT_NEXT(text) ASSERT_NO_FATAL_FAILURE(next(text))

#endif
