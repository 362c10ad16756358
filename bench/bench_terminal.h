// The benchmark's own terminal: the menu started on a pseudo-terminal,
// lines typed to it and its screen read until a text shows.
#ifndef TARV_BENCH_BENCH_TERMINAL_H
#define TARV_BENCH_BENCH_TERMINAL_H

#include <sys/types.h>

#include <string>
#include <vector>

struct BenchTerminal {
	pid_t pid = -1;
	int master = -1;
	std::string screen;	// what the program wrote since the last expect
};

// Starts argv[0] on a fresh terminal without echo or output processing,
// with exactly env, standard error to /dev/null; false when that fails.
bool terminal_start(BenchTerminal &t, const std::vector<std::string> &argv,
    const std::vector<std::string> &env);

// Reads the screen until text shows, dropping what came before it and the
// text itself; false when the program ends or 10 s pass first.
bool terminal_expect(BenchTerminal &t, const std::string &text);

// Types text on the terminal's keyboard.
void terminal_send(BenchTerminal &t, const std::string &text);

// Waits for the program's end and closes the terminal.
void terminal_finish(BenchTerminal &t);

#endif
