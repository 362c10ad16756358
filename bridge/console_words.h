// The remote console's own words: the lines it prints itself, before it has
// sent its command (its warnings about asterisk.conf and its own set-up) or
// instead of an answer (its complaints), told from the driver's words.
#ifndef TARV_BRIDGE_CONSOLE_WORDS_H
#define TARV_BRIDGE_CONSOLE_WORDS_H

#include <stdint.h>

enum {
	CONSOLE_SHAPES = 61,		// the shapes of the console's own lines
	CONSOLE_WARNING_START_MAX = 160,	// bytes of an answer kept for its judges and its message
	LINE_JUDGE_WORDS = 19,		// 64-bit words of positions past the heads
	LINE_JUDGE_ERROR_HOLES = 14,	// shapes with an error's description
	LINE_JUDGE_SHAPE_WORDS = (CONSOLE_SHAPES + 63) / 64
};

// What a shape is.
enum OwnWords {
	OWN_WARNING,		// the console goes on and sends its command
	OWN_NOT_CONNECTED,	// it reached no server, or may not use its socket
	OWN_NO_COMMAND,		// the server has no such command
	OWN_COMPLAINT		// it never got through, for another reason
};

// The kinds of complaint the menu gives a hint for.
enum ConsoleComplaint {
	CONSOLE_NOT_CONNECTED = OWN_NOT_CONNECTED,
	CONSOLE_NO_COMMAND = OWN_NO_COMMAND
};

// One line of a console's output, judged byte by byte against the shapes:
// which of them the bytes so far may still be.
struct LineJudge {
	uint64_t head[LINE_JUDGE_SHAPE_WORDS];	// shapes whose text up to its
				// first hole still matches, byte for byte
	uint64_t at[LINE_JUDGE_WORDS];		// the places reached past a head
	int count;				// bytes of the line so far
	// In each shape's error hole: the error texts the hole's bytes begin
	// (from lo to below hi, sorted), and how many bytes it has taken.
	unsigned char error_lo[LINE_JUDGE_ERROR_HOLES];
	unsigned char error_hi[LINE_JUDGE_ERROR_HOLES];
	unsigned char error_off[LINE_JUDGE_ERROR_HOLES];
	int before_cr[2];	// while the last byte is a CR: the line's
				// shape without it (line_judge_end), or -1
};

void line_judge_start(struct LineJudge *j);
// Takes the line's next byte; never its line feed.
void line_judge_byte(struct LineJudge *j, char c);
// 1 while the bytes so far may still be (the start of) one of the
// console's own lines.
int line_judge_open(const struct LineJudge *j);
// At the line's end (its line feed: last = 0; the end of the output
// without a line feed, or the console's last line: last = 1): the shape
// the whole line is, or -1 when it is the driver's words. A shape whose
// text ends in a free %s hole is the console's own only when more output
// follows it: the console's last line is the server's answer, whatever it
// begins with. A CR that ends the line is part of its end, as for an
// answer.
int line_judge_end(const struct LineJudge *j, int last);

// What a shape is, and its text (holes: %s any text, %d a number, %E the
// system's description of an error).
enum OwnWords console_shape_kind(int shape);
const char *console_shape_text(int shape);
// The releases a shape belongs to: RELEASE_20, RELEASE_22, or both.
enum { RELEASE_20 = 1, RELEASE_22 = 2 };
int console_shape_releases(int shape);

// The complaint kind of a whole text (a reply shown or parsed by the
// menu): CONSOLE_NOT_CONNECTED, CONSOLE_NO_COMMAND, or -1.
int console_complaint_kind(const char *line, int count);

// What a console has written so far, judged byte by byte as it comes: all
// its own lines so far, or its answer.
struct ConsoleScan {
	struct LineJudge judge;			// the current line
	char line[CONSOLE_WARNING_START_MAX];	// the current line's first
				// bytes; once judged, the answer's first line's
	int len;		// how many of them are held
	int answered;		// 1 once driver's words came: a line that is
				// not the console's own, judged as soon as its
				// bytes can no longer be
	int complained;		// -1, or the OwnWords kind of the first whole
				// complaint line
	int held;		// -1, or the shape of the line just ended that
				// is the console's own only if more follows
	int line_ended;		// the answer's first line has ended
};

void console_scan_init(struct ConsoleScan *scan);

// Takes the next byte the console wrote.
void console_scan_byte(struct ConsoleScan *scan, char c);

// True once the scan knows the console's answer: driver's words came, or
// a complaint whole. Warnings never count as an answer.
int console_scan_judged(const struct ConsoleScan *scan);

// The console's output has ended: its last line is judged as the last. A
// console whose scan is then neither answered nor complained wrote nothing
// but warnings, or nothing: its command never got through.
void console_scan_end(struct ConsoleScan *scan);

#endif
