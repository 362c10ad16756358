// The one list of the remote console's start-up warnings, and the judge of
// a console's output against it.
#include "console_warning.h"

#include <stddef.h>
#include <string.h>

// What the remote console writes to standard error at its start, before it
// connects; the server's answer follows.
static constexpr const char *warnings[] = {
	"Unable to access the running directory (",
	"Unable to open specified master config file '",
	"'alwaysfork' is not compatible with console or remote console mode",
	"Unable to disable core size resource limit: ",
	"Unable to check file descriptor limit: ",
	"Cannot open a file descriptor at boot? ",
	"Cannot open maximum file descriptor ",
	"Maximum select()able file descriptor is ",
	"Unable to set the process for core dumps after changing to a non-root user.",
	"chdir(\"/\") failed?!! ",
};

// How each warning ends, where its text ends in words of its own; NULL
// where the system's description of an error, or a number, ends it, so that
// a line that begins so may as well be an answer.
static constexpr const char *warning_ends[] = {
	").  Changing to '/' for compatibility.",
	"', using built-in defaults",
	"; ignored",
	NULL,
	NULL,
	NULL,
	NULL,
	NULL,
	NULL,
	NULL,
};

static constexpr size_t longest_warning_start()
{
	size_t most = 0;

	for (const char *w : warnings) {
		size_t n = 0;

		while (w[n] != '\0')
			n++;
		if (n > most)
			most = n;
	}
	return most;
}

static_assert(sizeof(warnings) / sizeof(warnings[0]) == CONSOLE_WARNING_KINDS,
    "one kind per warning");
static_assert(sizeof(warning_ends) / sizeof(warning_ends[0]) == CONSOLE_WARNING_KINDS,
    "one end per warning");
static_assert(longest_warning_start() <= CONSOLE_WARNING_START_MAX,
    "the scan holds every warning's start");

int console_warning_kind(const char *line, int count)
{
	for (int k = 0; k < CONSOLE_WARNING_KINDS; k++) {
		size_t n = strlen(warnings[k]);

		if ((size_t)count >= n && memcmp(line, warnings[k], n) == 0)
			return k;
	}
	return -1;
}

int console_warning_whole(const char *line, int count)
{
	int kind = console_warning_kind(line, count);
	size_t n;

	if (kind == -1 || warning_ends[kind] == NULL)
		return 0;
	n = strlen(warning_ends[kind]);
	return (size_t)count >= strlen(warnings[kind]) + n &&
	    memcmp(line + count - n, warning_ends[kind], n) == 0;
}

// True when the len bytes held could still grow into a warning's start.
static int could_be_warning(const char *line, int len)
{
	for (const char *w : warnings) {
		size_t n = strlen(w);

		if (memcmp(line, w, (size_t)len < n ? (size_t)len : n) == 0)
			return 1;
	}
	return 0;
}

void line_judge_start(struct LineJudge *j)
{
	j->len = 0;
	j->open = 1;
}

static int could_be_complaint(const char *line, int len);

void line_judge_byte(struct LineJudge *j, char c)
{
	if (j->len < CONSOLE_WARNING_START_MAX)
		j->line[j->len++] = c;
	if (j->open && console_warning_kind(j->line, j->len) == -1 &&
	    !could_be_warning(j->line, j->len) && !could_be_complaint(j->line, j->len))
		j->open = 0;
}

int line_judge_open(const struct LineJudge *j)
{
	return j->open;
}

int line_judge_end(const struct LineJudge *j, int last)
{
	int kind = console_warning_kind(j->line, j->len);

	if (kind != -1)
		return !last || console_warning_whole(j->line, j->len) ? kind : -1;
	kind = console_complaint_kind(j->line, j->len);
	return kind == -1 ? -1 : CONSOLE_WARNING_KINDS + kind;
}

enum OwnWords console_shape_kind(int shape)
{
	if (shape == CONSOLE_WARNING_KINDS + CONSOLE_NOT_CONNECTED)
		return OWN_NOT_CONNECTED;
	if (shape == CONSOLE_WARNING_KINDS + CONSOLE_NO_COMMAND)
		return OWN_NO_COMMAND;
	return OWN_WARNING;
}

void console_scan_init(struct ConsoleScan *scan)
{
	scan->complained = -1;
	scan->len = 0;
	scan->in_warning = 0;
	scan->answered = 0;
	scan->answer_ended = 0;
}

// The remote console's own complaints, by their start: it reached no
// server, or the server has no such command.
static constexpr const char *complaints[CONSOLE_COMPLAINT_KINDS] = {
	"Unable to connect to remote asterisk",
	"No such command '",
};

static_assert(sizeof(complaints) / sizeof(complaints[0]) == CONSOLE_COMPLAINT_KINDS &&
    complaints[CONSOLE_COMPLAINT_KINDS - 1] != nullptr, "one start per complaint");

int console_complaint_kind(const char *line, int count)
{
	for (int k = 0; k < CONSOLE_COMPLAINT_KINDS; k++) {
		size_t n = strlen(complaints[k]);

		if ((size_t)count >= n && memcmp(line, complaints[k], n) == 0)
			return k;
	}
	return -1;
}

static int could_be_complaint(const char *line, int len)
{
	for (const char *c : complaints) {
		size_t n = strlen(c);

		if (memcmp(line, c, (size_t)len < n ? (size_t)len : n) == 0)
			return 1;
	}
	return 0;
}

int console_scan_judged(const struct ConsoleScan *scan)
{
	if (!scan->answered)
		return 0;
	if (scan->answer_ended || console_complaint_kind(scan->line, scan->len) != -1)
		return 1;
	// Judged as soon as its first bytes can be no complaint's start.
	for (const char *c : complaints) {
		size_t n = strlen(c);

		if (memcmp(scan->line, c, (size_t)scan->len < n ? (size_t)scan->len : n) == 0)
			return 0;
	}
	return 1;
}

static void note_complaint(struct ConsoleScan *scan)
{
	int kind = console_complaint_kind(scan->line, scan->len);

	if (scan->complained == -1 && kind != -1)
		scan->complained = kind == CONSOLE_NOT_CONNECTED ? OWN_NOT_CONNECTED :
		    OWN_NO_COMMAND;
}

void console_scan_end(struct ConsoleScan *scan)
{
	// An unended last line that is no warning's start is the answer.
	if (!scan->answered && scan->len > 0 && !scan->in_warning)
		scan->answered = 1;
	if (scan->answered)
		note_complaint(scan);
}

static void note_complaint(struct ConsoleScan *scan);

void console_scan_byte(struct ConsoleScan *scan, char c)
{
	if (scan->answered) {
		// The answer's first line, as far as line holds it, for its judge.
		if (c == '\n')
			scan->answer_ended = 1;
		else if (!scan->answer_ended && scan->len < CONSOLE_WARNING_START_MAX)
			scan->line[scan->len++] = c;
		note_complaint(scan);
		return;
	}
	if (c == '\n') {
		// A line that ends before it is a warning's whole start is none.
		scan->answered = !scan->in_warning;
		scan->answer_ended = scan->answered;
		if (scan->answered)
			note_complaint(scan);
		if (!scan->answered)
			scan->len = 0;
		scan->in_warning = 0;
		return;
	}
	if (scan->in_warning)
		return;
	scan->line[scan->len++] = c;
	if (console_warning_kind(scan->line, scan->len) != -1)
		scan->in_warning = 1;
	else if (!could_be_warning(scan->line, scan->len))
		scan->answered = 1;
}
