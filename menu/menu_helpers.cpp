// Prompts, line queries and the report of unusable replies, shared by the
// main loop, the level dialogs and the device selection.
#include "menu_helpers.h"

#include "../bridge/cli_launch.h"
#include "../bridge/console_output.h"
#include "../bridge/console_warning.h"
#include "../bridge/sys_message.h"
#include "judge.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

// Start-up warnings passed over before a reply; more are taken as the reply.
enum { WARNINGS_MAX = 16 };

enum LineStatus prompt_line(const char *prompt, char *buf, int size)
{
	console_text(prompt);
	return read_operator_line(buf, size);
}

int relay_to_driver(const char *command, enum DriverHeard *heard)
{
	char answer[CONSOLE_WARNING_START_MAX + 1];
	struct RelaySeen seen;
	int result = relay_cli_command(command, &seen);

	*heard = DRIVER_HEARD;
	if (result != 0)
		return result;
	if (seen.silent) {
		*heard = DRIVER_SILENT;
	} else if (seen.scan.answered) {
		memcpy(answer, seen.scan.line, (size_t)seen.scan.len);
		answer[seen.scan.len] = '\0';
		if (classify_server_answer(answer) != ANSWER_OTHER)
			*heard = DRIVER_COMPLAINED;
	}
	return 0;
}

// Set by a change to the driver's parameters, cleared by their save. W
// saves only the device active then: one that follows a device change
// leaves in doubt what was changed before it.
static int parameters_unsaved;
static int device_changed_since;
static int saved_after_device_change;

void note_parameters_changed(void)
{
	parameters_unsaved = 1;
}

void note_parameters_saved(void)
{
	if (parameters_unsaved && device_changed_since)
		saved_after_device_change = 1;
	parameters_unsaved = 0;
	device_changed_since = 0;
}

void note_device_changed(void)
{
	if (parameters_unsaved)
		device_changed_since = 1;
}

void leave_menu(void)
{
	if (parameters_unsaved)
		console_error("Note: the parameters changed in this run were not "
		    "saved (W)\n");
	else if (saved_after_device_change)
		console_error("Note: the parameters changed in this run before a "
		    "device change may not be saved (W saves only the active "
		    "device)\n");
	exit(EXIT_LEFT);
}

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
	console_error("Asterisk warned: \"%s\"\n", excerpt);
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

int query_reply_line(enum CliCommand command, char reply[REPLY_BUF_SIZE],
    enum LineEnd *end, char *past)
{
	const char *text = cli_command_text(command);
	char next[REPLY_BUF_SIZE];
	enum LineEnd reading;
	int fd, count, kind, warnings = 0;

	if ((fd = run_cli_command(text)) == -1) {
		sys_message("Error getting data from Asterisk");
		exit(EXIT_DRIVER_FAILED);
	}
	count = read_reply_line(fd, reply, end, past);
	reading = *end;
	// A line that begins like a warning is one only when more follows; a
	// server that sends nothing but warnings still ends the wait.
	while (count > 0 && (kind = console_warning_kind(reply, count)) != -1 &&
	    warnings++ < WARNINGS_MAX) {
		char next_past = '\0';
		int next_count = read_next_line(fd, &reading, next, &next_past);

		if (next_count == -2)
			break;
		pass_warning_on(kind, reply, count);
		if ((count = next_count) >= 0) {
			memcpy(reply, next, (size_t)count + 1);
			*end = reading;
			*past = next_past;
		}
	}
	if (count == -1) {
		char what[sizeof("Error: cannot wait for the reply to \"\"") + CLI_TEXT_MAX];

		snprintf(what, sizeof(what), "Error: cannot wait for the reply to \"%s\"", text);
		report_wait_failure(what, fd);
		close(fd);
		exit(EXIT_DRIVER_FAILED);
	}
	close(fd);
	if (count == 0) {
		console_error("Error: Asterisk gave no reply to \"%s\"\n", text);
		exit(EXIT_DRIVER_FAILED);
	}
	return count;
}

void report_server_reply(const char *reply, int count)
{
	char excerpt[EXCERPT_BUF_SIZE];

	excerpt_reply(reply, count, excerpt);
	console_error("Asterisk replied: \"%s\"\n", excerpt);
	switch (classify_server_answer(reply)) {
	case ANSWER_NOT_CONNECTED:
		console_error("Hint: Asterisk is not running, or this user may not "
		    "use its control socket: start Asterisk, or run this as root "
		    "or as a member of the group that owns the socket\n");
		break;
	case ANSWER_NO_COMMAND:
		console_error("Hint: Asterisk has no tarv commands: the tarv channel "
		    "driver is not loaded (check: asterisk -rx "
		    "\"module show like tarv\")\n");
		break;
	case ANSWER_OTHER:
		break;
	}
}
