// The remote console's start-up warnings: what it writes before it has
// reached the server, ahead of the server's answer.
#ifndef TARV_BRIDGE_CONSOLE_WARNING_H
#define TARV_BRIDGE_CONSOLE_WARNING_H

enum {
	CONSOLE_WARNING_KINDS = 10,	// the warnings the console has
	CONSOLE_WARNING_START_MAX = 160	// bytes of a line held: a warning told, a complaint shown
};

// The kind (0 to CONSOLE_WARNING_KINDS - 1) of the start-up warning that
// the first count bytes of line begin like, or -1. A line that begins so is
// a warning only when more output follows it: the console's last line is
// the server's answer, whatever it begins with.
int console_warning_kind(const char *line, int count);

// True when the count bytes of line are one start-up warning whole, from
// its start to its own last words: such a line is a warning even as the
// console's last, which holds nothing else then. Warnings that end in the
// system's words have no whole form here.
int console_warning_whole(const char *line, int count);

// One line of a console's output, judged byte by byte against the
// console's own words.
struct LineJudge {
	char line[CONSOLE_WARNING_START_MAX];	// its first bytes
	int len;
	int open;		// the bytes so far may still be the console's own
};

void line_judge_start(struct LineJudge *j);
// Takes the line's next byte; never its line feed.
void line_judge_byte(struct LineJudge *j, char c);
// 1 while the bytes so far may still be one of the console's own lines.
int line_judge_open(const struct LineJudge *j);

// What one of the console's own lines is.
enum OwnWords { OWN_WARNING, OWN_NOT_CONNECTED, OWN_NO_COMMAND, OWN_COMPLAINT };

// The number of shapes the console's own lines take.
enum { CONSOLE_SHAPES = CONSOLE_WARNING_KINDS + 2 };

// At the line's end, its line feed (last 0) or the end of the output (last
// 1): the shape the whole line is, or -1 for the driver's words.
int line_judge_end(const struct LineJudge *j, int last);
enum OwnWords console_shape_kind(int shape);

// What a console has written so far, judged byte by byte as it comes:
// whether all of it may still be start-up warnings, and once it is not,
// how its answer begins.
struct ConsoleScan {
	char line[CONSOLE_WARNING_START_MAX];	// the current line's first bytes;
				// once answered, the answer's first line's
	int len;		// how many of them are held
	int in_warning;		// the current line begins like a warning
	int answered;		// 1 once a byte came that no warning has there
	int answer_ended;	// 1 once the answer's first line has ended
	int complained;		// -1, or the OwnWords of its complaint
};

void console_scan_init(struct ConsoleScan *scan);

// Takes the next byte the console wrote.
void console_scan_byte(struct ConsoleScan *scan, char c);

// The remote console's own complaints.
enum ConsoleComplaint {
	CONSOLE_NOT_CONNECTED,	// it reached no server, or may not use its socket
	CONSOLE_NO_COMMAND,	// the server has no such command
	CONSOLE_COMPLAINT_KINDS
};

// The complaint that the first count bytes of line begin like, or -1.
int console_complaint_kind(const char *line, int count);

// True once the scan tells what the console answered: its answer's first
// line has ended, or begins so far as to be a complaint, or no complaint.
int console_scan_judged(const struct ConsoleScan *scan);

// The console's output has ended: a last line without its line feed that
// is not a warning's start is its answer. A console whose scan is then not
// answered wrote nothing but start-up warnings, or nothing: its command
// never got through.
void console_scan_end(struct ConsoleScan *scan);

#endif
