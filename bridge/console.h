// One remote console from its start to its end: the one record of it.
#ifndef TARV_BRIDGE_CONSOLE_H
#define TARV_BRIDGE_CONSOLE_H

#include "cli_commands.h"
#include "console_words.h"

#include <sys/types.h>

// What is known of a console's fate from what it wrote.
enum ConsoleFate {
	CONSOLE_RUNNING,	// not yet known: it may still send its command
	CONSOLE_ANSWERED,	// it wrote enough past its warnings to judge its answer
	CONSOLE_SILENT		// its output ended with nothing past its warnings
};

// Made by the launcher (start_console) and handed whole to whoever reads
// it: the reply reader, the relay, and after Enter the cut console. Its
// reader owns it until it lets it go (console_let_go).
struct Console {
	pid_t pid;			// the child
	int pipe;			// the reading end of its output; -1 once let go
	char command[CLI_TEXT_SIZE];	// the text it runs
	struct ConsoleScan seen;	// what its output has shown so far
	int output_ended;		// that output was read to its end
	int cut_short;			// Enter cut its showing short
	enum ConsoleFate fate;
};

// A fresh record for command, not started.
void console_init(struct Console *console, const char *command);

// Takes the next bytes the console wrote, or with count 0 the end of its
// output; the fate follows.
void console_took(struct Console *console, const char *bytes, long count);

// Closes the console's pipe, if open, keeping errno; its child is not waited
// for: the reaper collects it.
void console_let_go(struct Console *console);

#endif
