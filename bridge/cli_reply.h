// Reading a command's one-line reply, and relaying a command's output to the console.
#ifndef TARV_BRIDGE_CLI_REPLY_H
#define TARV_BRIDGE_CLI_REPLY_H

enum {
	REPLY_MAX = 255,		// characters of one reply line
	REPLY_BUF_SIZE = REPLY_MAX + 1
};

// Reads one line (without its line feed) into buf; returns 0 to 255, the
// characters stored. 0 also means end of output, an empty line or a failed wait.
int read_reply_line(int fd, char buf[REPLY_BUF_SIZE]);

// Runs the command and copies its output to stdout until it ends or a line
// arrives on standard input; 0 then, -1 if it failed to start or a wait failed.
int relay_cli_command(const char *command);

#endif
