// The operator's lines: read byte by byte from the descriptor itself, so the
// prompts and the relay's Enter share one stream and no line is read twice;
// a prompt is written whole before its line is read.
#include "operator_input.h"

#include "console_output.h"
#include "sys_message.h"

#include <errno.h>
#include <poll.h>
#include <unistd.h>

// One byte of standard input: 1, 0 at its end, -1 on a failure. A
// descriptor left non-blocking by whoever started us is waited on.
static int read_input_byte(char *c)
{
	for (;;) {
		struct pollfd p = { STDIN_FILENO, POLLIN, 0 };
		ssize_t n = read(STDIN_FILENO, c, 1);

		if (n >= 0)
			return (int)n;
		if (errno == EINTR)
			continue;
		if (errno != EAGAIN && errno != EWOULDBLOCK)
			return -1;
		if (poll(&p, 1, -1) == -1 && errno != EINTR)
			return -1;
	}
}

// Set once input has ended: a terminal's end of input is one empty read,
// and the next prompt must see it still, as a stream's would.
enum { INPUT_GOES_ON, INPUT_AT_END, INPUT_FAILED };
static int input_ended = INPUT_GOES_ON;

enum LineStatus read_operator_line(char *buf, int size)
{
	int len = 0, too_long = 0, has_nul = 0, got = 0, r;
	char c;

	buf[0] = '\0';
	if (input_ended)
		return LINE_NO_INPUT;

	// The line is read to its end whatever it holds: no part of it may
	// reach the next reader.
	while ((r = read_input_byte(&c)) == 1) {
		got = 1;
		if (c == '\0')
			has_nul = 1;
		if (len < size - 1)
			buf[len++] = c;
		else
			too_long = 1;
		if (c == '\n')
			break;
	}
	buf[len] = '\0';
	if (r == -1)
		sys_message("Error: cannot read standard input");
	if (r != 1)
		input_ended = r == 0 ? INPUT_AT_END : INPUT_FAILED;
	if (!got)
		return LINE_NO_INPUT;
	if (r != 1)
		return LINE_UNENDED;
	if (too_long)
		return LINE_TOO_LONG;
	return has_nul ? LINE_HAS_NUL : LINE_READ;
}

int operator_input_failed(void)
{
	return input_ended == INPUT_FAILED;
}

enum LineStatus prompt_line(const char *prompt, char *buf, int size)
{
	console_text(prompt);
	return read_operator_line(buf, size);
}

enum LineStatus read_cutting_line(char *buf, int size)
{
	int ended_before = input_ended;
	enum LineStatus status = read_operator_line(buf, size);

	if (ended_before == INPUT_GOES_ON && input_ended == INPUT_AT_END)
		input_ended = INPUT_GOES_ON;
	return status;
}
