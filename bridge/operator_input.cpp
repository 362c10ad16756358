// The operator's lines. A prompt reads through one buffer that takes in
// what one read of the C library's stream buffer size gives, as that
// stream would; the line that cuts a showing short is read from the
// descriptor itself, a byte at a time, and never sees what that buffer
// holds. On a terminal, which gives one line per read, both take the lines
// in order.
#include "operator_input.h"

#include "screen.h"
#include "sys_io.h"
#include "sys_message.h"

#include <errno.h>
#include <poll.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

// Up to size bytes of standard input by one read(): their count, 0 at its
// end, -1 on a failure. A descriptor left non-blocking by whoever started
// us is waited on.
static long read_input(char *buf, size_t size)
{
	for (;;) {
		struct pollfd p = { STDIN_FILENO, POLLIN, 0 };
		long n = read_some(STDIN_FILENO, buf, size);

		if (n != READ_AGAIN)
			return n;
		// A signal, or nothing yet on a descriptor left non-blocking.
		if (poll(&p, 1, -1) == -1 && errno != EINTR)
			return -1;
	}
}

// How much glibc's stream reads at once from standard input: st_blksize
// (4096 for a pipe or an ext4 file), but BUFSIZ when fstat fails or gives
// 0. glibc takes a larger st_blksize, as some network file systems give,
// for BUFSIZ too, so a buffer of BUFSIZ never reads less than it would.
static size_t stream_read_size(void)
{
	struct stat st;

	if (fstat(STDIN_FILENO, &st) == 0 && st.st_blksize > 0 &&
	    st.st_blksize < BUFSIZ)
		return (size_t)st.st_blksize;
	return BUFSIZ;
}

// What the prompts' last read took in and they have not used yet, and the
// size of each of their reads: taken at the first, as the stream sizes its
// buffer when it first reads.
static char taken[BUFSIZ];
static int taken_len, taken_used;
static size_t read_size;

// One byte for a prompt, from what was taken in, or else by one more read
// of read_size: 1, 0 at the end of input, -1 on a failure.
static int prompt_byte(char *c)
{
	if (taken_used == taken_len) {
		long n;

		if (read_size == 0)
			read_size = stream_read_size();
		n = read_input(taken, read_size);

		if (n <= 0)
			return (int)n;
		taken_len = (int)n;
		taken_used = 0;
	}
	*c = taken[taken_used++];
	return 1;
}

// One byte for a showing's cut, from the descriptor: what follows it stays
// there for the next reader.
static int cutting_byte(char *c)
{
	return (int)read_input(c, 1);
}

// Set once input has ended: a terminal's end of input is one empty read,
// and the next prompt must see it still, as a stream's would.
enum { INPUT_GOES_ON, INPUT_AT_END, INPUT_FAILED };
static int input_ended = INPUT_GOES_ON;

// One whole line, each byte from next_byte; see read_operator_line.
static enum LineStatus read_line(char *buf, int size, int (*next_byte)(char *c))
{
	int len = 0, too_long = 0, has_nul = 0, got = 0, r;
	char c = '\0';	// set by next_byte whenever it gives 1

	buf[0] = '\0';
	if (input_ended)
		return LINE_NO_INPUT;

	// The line is read to its end whatever it holds: no part of it may
	// reach the next reader.
	while ((r = next_byte(&c)) == 1) {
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

enum LineStatus read_operator_line(char *buf, int size)
{
	return read_line(buf, size, prompt_byte);
}

int operator_input_failed(void)
{
	return input_ended == INPUT_FAILED;
}

enum LineStatus prompt_line(const char *prompt, char *buf, int size)
{
	screen_text(prompt);
	return read_operator_line(buf, size);
}

enum LineStatus read_cutting_line(char *buf, int size)
{
	int ended_before = input_ended;
	enum LineStatus status = read_line(buf, size, cutting_byte);

	if (ended_before == INPUT_GOES_ON && input_ended == INPUT_AT_END)
		input_ended = INPUT_GOES_ON;
	return status;
}
