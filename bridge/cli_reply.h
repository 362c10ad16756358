// Reading a command's one-line reply, and relaying a command's output to the screen.
#ifndef TARV_BRIDGE_CLI_REPLY_H
#define TARV_BRIDGE_CLI_REPLY_H

#include "bridge.h"
#include "console.h"

// How a line ended.
enum LineEnd {
	LINE_END_FEED,		// at its line feed: more output may follow
	LINE_END_CUT,		// it went on past REPLY_MAX: the byte after those
				// characters is taken, the rest unread
	LINE_END_OUTPUT,	// the output ended, or a read failed, before either
	LINE_END_CR_LF		// at a CR LF that came just past REPLY_MAX: the
				// line is whole, and that CR, its line end's, taken
};

// Reads one line (without its line feed) into buf; returns 0 to 255, the
// characters stored, or -1 when a wait or a read failed before the line
// ended (errno says why). 0 also means end of output or an empty line.
// When end is not NULL it tells how the line ended, at the cost of one
// read past a full line; past, when not NULL, is then the byte that read
// took from a line that went on. Without end, what follows a full line
// stays unread.
int read_reply_line(int fd, char buf[REPLY_BUF_SIZE], enum LineEnd *end = nullptr,
    char *past = nullptr);

// Writes "TEXT: CAUSE\n" for a failed wait on fd: that fd is past what
// select() can watch, or else the system's description of errno.
void report_wait_failure(const char *text, int fd);

// Runs the command and copies its output to stdout until it ends or a line
// arrives on standard input; 0 then, -1 if it failed to start or a wait
// failed. Output that ends with nothing past the console's start-up
// warnings is reported on standard error. When seen is not NULL it gets,
// on a result of 0, the console's record as the relay leaves it: its pipe
// let go, or, cut short, held by the cut console.
int relay_cli_command(const char *command, struct Console *seen = nullptr);

// Tells on standard error that command's console wrote nothing past its
// start-up warnings: the command never got through.
void report_printed_nothing(const char *command);

#endif
