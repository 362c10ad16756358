// Reading the operator's lines from standard input, the program's only
// reader of it: a prompt's through a buffer, a showing's cut from the
// descriptor itself.
#ifndef TARV_BRIDGE_OPERATOR_INPUT_H
#define TARV_BRIDGE_OPERATOR_INPUT_H

enum LineStatus {
	LINE_READ,		// the line is in the buffer
	LINE_NO_INPUT,		// end of input, or a read failure, before any byte
	LINE_UNENDED,		// input ended before the line's line feed: no entry
	LINE_TOO_LONG,		// it did not fit; it was read to its end and dropped
	LINE_HAS_NUL		// it held a NUL byte; it was read to its end
};

// Reads one whole line from standard input for a prompt, from what an
// earlier read took in, or else by one read of as many bytes as the C
// library's stream reads at once (its buffer, st_blksize of standard
// input, at most BUFSIZ): on a pipe or a file, that read takes in the
// lines after it too. The line, with its line feed when it had one, is
// stored NUL-terminated if it fits in size - 1 bytes. A read that fails is
// told on standard error, once, and is the end of input.
enum LineStatus read_operator_line(char *buf, int size);

// Writes prompt (no line end), on the screen before the read, and reads one
// whole line as read_operator_line does.
enum LineStatus prompt_line(const char *prompt, char *buf, int size);

// 1 once a read of standard input has failed: from then on every read is
// end of input, and the caller must not take it for the operator leaving.
int operator_input_failed(void);

// Reads the line that cuts a showing short as read_operator_line does, but
// from the descriptor itself, one byte per read: it never sees what a
// prompt's read took in, and leaves what follows its line where it is. An
// end of input met here ends only that showing and is not remembered: a
// terminal's lasts one read, and a stream's is met again by the next read.
enum LineStatus read_cutting_line(char *buf, int size);

#endif
