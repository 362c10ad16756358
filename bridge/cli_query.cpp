// The remote console's answers: queries read past its own warnings, each
// told once, and the console's own complaints told apart.
#include "bridge.h"

#include "cli_launch.h"
#include "cli_reply.h"
#include "screen.h"
#include "console_words.h"
#include "cut_console.h"
#include "escape.h"
#include "sys_message.h"

#include <stdio.h>
#include <string.h>
#include <unistd.h>

// Start-up warnings passed over before a reply; more are taken as the reply.
enum { WARNINGS_MAX = 16 };

// The last shown text of each of the console's own lines: each is told once
// in a run, and again only when its text changes.
static char warned[CONSOLE_SHAPES][EXCERPT_BUF_SIZE];

static void pass_warning_on(int shape, const char *line, int count)
{
	char excerpt[EXCERPT_BUF_SIZE];

	excerpt_reply(line, count, excerpt);
	if (strcmp(excerpt, warned[shape]) == 0)
		return;
	memcpy(warned[shape], excerpt, sizeof(excerpt));
	screen_error("Asterisk warned: \"%s\"\n", excerpt);
}

// Judges the count bytes of line, and of a line that went on (end), the
// byte past them and the rest, read to its end however long while it may
// still be the console's own. Returns -1 when a read failed.
static int judge_line(int fd, struct LineJudge *j, const char *line, int count,
    enum LineEnd *end, char past)
{
	char rest[REPLY_BUF_SIZE];

	line_judge_start(j);
	for (int i = 0; i < count; i++)
		line_judge_byte(j, line[i]);
	while (*end == LINE_END_CUT && line_judge_open(j)) {
		int n;

		line_judge_byte(j, past);
		if ((n = read_reply_line(fd, rest, end, &past)) == -1)
			return -1;
		for (int i = 0; i < n; i++)
			line_judge_byte(j, rest[i]);
	}
	return 0;
}

// Reads the reply from fd into reply->line: its count, as read_reply_line
// gives; end then tells how that line ended, and past, when it went on,
// the byte after its REPLY_MAX. The console's own warnings before it are
// passed over and told; its complaint is the reply. A line that is the
// console's own only when more follows is the reply as its last; output
// that holds nothing but warnings gave no reply.
static int read_past_warnings(int fd, struct QueryReply *reply, enum LineEnd *end,
    char *past)
{
	char next[REPLY_BUF_SIZE];
	int count = read_reply_line(fd, reply->line, end, past);
	int warnings = 0;

	while (count > 0 && warnings++ < WARNINGS_MAX) {
		struct LineJudge j;
		enum LineEnd reading = *end;
		char next_past = '\0';
		int shape, next_count = -2;

		if (judge_line(fd, &j, reply->line, count, &reading, *past) == -1)
			return -1;
		// The driver's words, or the console's complaint, are the reply.
		shape = line_judge_end(&j, 0);
		if (shape == -1 || console_shape_kind(shape) != OWN_WARNING)
			break;
		if (reading != LINE_END_OUTPUT &&
		    (next_count = read_reply_line(fd, next, &reading, &next_past)) == -1)
			return -1;
		if (next_count == -2 || (next_count == 0 && reading == LINE_END_OUTPUT)) {
			// Its last line: a warning whole, or the answer.
			if (line_judge_end(&j, 1) == -1)
				break;
			pass_warning_on(shape, reply->line, count);
			return 0;
		}
		pass_warning_on(shape, reply->line, count);
		memcpy(reply->line, next, (size_t)next_count + 1);
		count = next_count;
		*end = reading;
		*past = next_past;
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
	if (console.fate == CONSOLE_SILENT)
		*heard = DRIVER_SILENT;
	else if (console.seen.complained != -1)
		*heard = DRIVER_COMPLAINED;
	return 0;
}
