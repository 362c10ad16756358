// Reading a command's one-line reply, and relaying a command's output to the console.
#ifndef TARV_BRIDGE_CLI_REPLY_H
#define TARV_BRIDGE_CLI_REPLY_H

#include "console_warning.h"

enum {
	REPLY_MAX = 255,		// characters of one reply line
	REPLY_BUF_SIZE = REPLY_MAX + 1
};

// How a reply line stands against REPLY_MAX.
enum ReplyCut {
	REPLY_WHOLE = 0,	// it ended within REPLY_MAX characters
	REPLY_CUT = 1,		// it went on: its last comma-separated field is cut
	REPLY_CUT_AT_COMMA = 2,	// it went on after a comma: every field is whole
	REPLY_WHOLE_AT_CR_LF = 3	// a CR LF came just past REPLY_MAX: whole, and
				// that CR, its line end's, is already taken
};

// Reads one line (without its line feed) into buf; returns 0 to 255, the
// characters stored, or -1 when a wait or a read failed before the line
// ended (errno says why). 0 also means end of output or an empty line.
// When cut is not NULL it is set to a ReplyCut; a line of 255 characters
// that ends in CR LF is whole, REPLY_WHOLE_AT_CR_LF.
int read_reply_line(int fd, char buf[REPLY_BUF_SIZE], int *cut = nullptr);

// How a line that read_console_line read ended.
enum LineEnd {
	LINE_END_FEED,		// at its line end: more output may follow
	LINE_END_CUT,		// it went on past REPLY_MAX; its rest is unread
	LINE_END_OUTPUT		// the output ended, or a read failed, before either
};

// read_reply_line that also tells, when end is not NULL, how the line ended.
int read_console_line(int fd, char buf[REPLY_BUF_SIZE], int *cut,
    enum LineEnd *end);

// Writes "TEXT: CAUSE\n" for a failed wait on fd: that fd is past what
// select() can watch, or else the system's description of errno.
void report_wait_failure(const char *text, int fd);

// What a relay showed of its command, for a caller that judges the answer.
struct RelaySeen {
	int silent;		// it ended without a byte, as standard error was told
	struct ConsoleScan scan;	// its start-up warnings, and how its answer begins
};

// Runs the command and copies its output to stdout until it ends or a line
// arrives on standard input; 0 then, -1 if it failed to start or a wait
// failed. Output that ends without a byte is reported on standard error.
// When seen is not NULL it tells, on a result of 0, what was shown.
int relay_cli_command(const char *command, struct RelaySeen *seen = nullptr);

#endif
