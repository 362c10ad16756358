// Reading a command's output: one reply line, or the relay of all of it to
// the screen.
#ifndef TARV_BRIDGE_CLI_REPLY_H
#define TARV_BRIDGE_CLI_REPLY_H

#include "reply.h"
#include "verdict.h"

// How a line ended.
enum LineEnd {
	LINE_END_FEED,		// at its line feed: more output may follow
	LINE_END_CUT,		// it went on past REPLY_MAX: the byte after those
				// characters is taken, the rest unread
	LINE_END_OUTPUT,	// the output ended, or a read failed, before either
	LINE_END_CR_LF		// at a CR LF that came just past REPLY_MAX: the
				// line is whole, and that CR, its line end's, taken
};

// Waits for and reads one byte of fd, tending the held consoles meanwhile:
// 1, 0 at the end of output, -1 when a wait or the read failed.
int read_output_byte(int fd, char *c);

// Reads one line (without its line feed) into buf; returns 0 to 255, the
// characters stored, or -1 when a wait or a read failed before the line
// ended (errno says why). 0 also means end of output or an empty line. What
// follows a full line stays unread.
int read_reply_line(int fd, char buf[REPLY_BUF_SIZE]);

// read_reply_line that also tells how the line ended, at the cost of one
// read past a full line; past is then the byte that read took from a line
// that went on.
int read_reply_line_ended(int fd, char buf[REPLY_BUF_SIZE], enum LineEnd *end,
    char *past);

// Writes "TEXT: CAUSE\n" for a failed wait on fd: that fd is past what
// select() can watch, or else the system's description of errno.
void report_wait_failure(const char *text, int fd);

// Runs the command and copies its output to stdout until it ends or a line
// arrives on standard input; 0 then, -1 if it failed to start or a wait
// failed. It first waits for held consoles, bounded. A command that never
// got through is told on standard error.
int relay_cli_command(const char *command);

// relay_cli_command that gives the verdict in relayed: DRIVER_UNKNOWN when
// the showing ended before it was known, and the console is then held and
// its verdict, once known, comes from consoles_next_settled.
int relay_judged(const char *command, struct Relayed *relayed);

#endif
