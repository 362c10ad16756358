// The remote console's answers: queries read past the start-up warnings,
// each warning told once, and the console's own complaints told apart.
#include "bridge.h"

#include "cli_launch.h"
#include "cli_reply.h"
#include "screen.h"
#include "console_warning.h"
#include "cut_console.h"
#include "escape.h"
#include "sys_message.h"

#include <stdio.h>
#include <string.h>
#include <unistd.h>

// Start-up warnings passed over before a reply; more are taken as the reply.
enum { WARNINGS_MAX = 16 };

// The last shown text of each kind of start-up warning: each is told once
// in a run, and again only when its text changes.
static char warned[CONSOLE_WARNING_KINDS][EXCERPT_BUF_SIZE];

static void pass_warning_on(int kind, const char *line, int count)
{
	char excerpt[EXCERPT_BUF_SIZE];

	excerpt_reply(line, count, excerpt);
	if (strcmp(excerpt, warned[kind]) == 0)
		return;
	memcpy(warned[kind], excerpt, sizeof(excerpt));
	screen_error("Asterisk warned: \"%s\"\n", excerpt);
}

// Reads the line after the one that ended so, into line; end then tells
// how this one ended and past, when it went on, the byte after its
// REPLY_MAX. Returns its count as read_reply_line does, or -2 when no more
// output came: the line before was the console's last.
static int read_next_line(int fd, enum LineEnd *end, char line[REPLY_BUF_SIZE],
    char *past)
{
	int count;

	// The rest of a long line is part of it, however long.
	while (*end == LINE_END_CUT)
		if (read_reply_line(fd, line, end) == -1)
			return -1;
	if (*end == LINE_END_OUTPUT)
		return -2;
	count = read_reply_line(fd, line, end, past);
	return count == 0 && *end == LINE_END_OUTPUT ? -2 : count;
}

// Reads the reply from fd into reply->line: its count, as read_reply_line
// gives; end then tells how that line ended, and past, when it went on,
// the byte after its REPLY_MAX.
static int read_past_warnings(int fd, struct QueryReply *reply, enum LineEnd *end,
    char *past)
{
	char next[REPLY_BUF_SIZE];
	enum LineEnd reading;
	int count, kind, warnings = 0;

	count = read_reply_line(fd, reply->line, end, past);
	reading = *end;
	// A line that begins like a warning is one only when more follows; a
	// server that sends nothing but warnings still ends the wait.
	while (count > 0 && (kind = console_warning_kind(reply->line, count)) != -1 &&
	    warnings++ < WARNINGS_MAX) {
		char next_past = '\0';
		int next_count = read_next_line(fd, &reading, next, &next_past);

		if (next_count == -2) {
			// The console's last line is its answer, unless it is a
			// warning whole: then it wrote nothing else, as one the
			// server refused does, and gave no reply.
			if (*end == LINE_END_CUT ||
			    !console_warning_whole(reply->line, count))
				break;
			pass_warning_on(kind, reply->line, count);
			return 0;
		}
		pass_warning_on(kind, reply->line, count);
		if ((count = next_count) >= 0) {
			memcpy(reply->line, next, (size_t)count + 1);
			*end = reading;
			*past = next_past;
		}
	}
	return count;
}

// Finishes the answer's line: how much of the answer it holds, and a CR
// before its line feed taken off, as part of the line end. A CR LF that
// came just past REPLY_MAX was the line end; a CR of the line's own before
// it stays.
static void finish_reply(struct QueryReply *reply, enum LineEnd end, char past)
{
	reply->cut = REPLY_WHOLE;
	if (end == LINE_END_CUT)
		reply->cut = past == ',' ? REPLY_CUT_AFTER_FIELD : REPLY_CUT_IN_FIELD;
	else if (end != LINE_END_CR_LF && reply->count > 0 &&
	    reply->line[reply->count - 1] == '\r')
		reply->line[--reply->count] = '\0';
}

enum QueryResult run_cli_query(enum CliCommand command, struct QueryReply *reply)
{
	const char *text = cli_command_text(command);
	struct Console console;
	enum LineEnd end;
	char past = '\0';

	if (start_console(&console, text) == -1) {
		sys_message("Error getting data from Asterisk");
		return QUERY_NOT_STARTED;
	}
	reply->count = read_past_warnings(console.pipe, reply, &end, &past);
	if (reply->count == -1) {
		char what[sizeof("Error: cannot wait for the reply to \"\"") + CLI_TEXT_MAX];

		snprintf(what, sizeof(what), "Error: cannot wait for the reply to \"%s\"", text);
		report_wait_failure(what, console.pipe);
		console_let_go(&console);
		return QUERY_WAIT_FAILED;
	}
	// What follows its line stays unread: the console dies at its next
	// write, and the reaper collects it.
	console_let_go(&console);
	if (reply->count == 0) {
		screen_error("Error: Asterisk gave no reply to \"%s\"\n", text);
		return QUERY_NO_REPLY;
	}
	finish_reply(reply, end, past);
	return QUERY_ANSWERED;
}

enum ServerAnswer classify_server_answer(const char *reply)
{
	switch (console_complaint_kind(reply, (int)strlen(reply))) {
	case CONSOLE_NOT_CONNECTED:
		return ANSWER_NOT_CONNECTED;
	case CONSOLE_NO_COMMAND:
		return ANSWER_NO_COMMAND;
	}
	return ANSWER_OTHER;
}

void report_server_reply(const char *reply, int count)
{
	char excerpt[EXCERPT_BUF_SIZE];

	excerpt_reply(reply, count, excerpt);
	screen_error("Asterisk replied: \"%s\"\n", excerpt);
	switch (classify_server_answer(reply)) {
	case ANSWER_NOT_CONNECTED:
		screen_error("Hint: Asterisk is not running, or this user may not "
		    "use its control socket: start Asterisk, or run this as root "
		    "or as a member of the group that owns the socket\n");
		break;
	case ANSWER_NO_COMMAND:
		screen_error("Hint: Asterisk has no tarv commands: the tarv channel "
		    "driver is not loaded (check: asterisk -rx "
		    "\"module show like tarv\")\n");
		break;
	case ANSWER_OTHER:
		break;
	}
}

int driver_may_have_heard(enum DriverHeard heard)
{
	return heard == DRIVER_HEARD || heard == DRIVER_UNKNOWN;
}

int relay_to_driver(const char *command, enum DriverHeard *heard)
{
	enum DriverHeard mine;
	struct Console console;
	int result = relay_cli_command(command, &console);

	if (heard == NULL)
		heard = &mine;
	*heard = DRIVER_HEARD;
	if (result != 0)
		return result;
	// A showing cut short is judged once its console's fate is known.
	if (console.cut_short) {
		if (cut_console_verdict(&console) == 0) {
			*heard = DRIVER_UNKNOWN;
			return 0;
		}
		if (console.fate == CONSOLE_SILENT)
			report_printed_nothing(command);
	}
	if (console.fate == CONSOLE_SILENT) {
		*heard = DRIVER_SILENT;
	} else {
		char answer[CONSOLE_WARNING_START_MAX + 1];

		memcpy(answer, console.seen.line, (size_t)console.seen.len);
		answer[console.seen.len] = '\0';
		if (classify_server_answer(answer) != ANSWER_OTHER)
			*heard = DRIVER_COMPLAINED;
	}
	return 0;
}
