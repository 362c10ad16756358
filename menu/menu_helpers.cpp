// Prompts, line queries and the report of unusable replies, shared by the
// main loop, the level dialogs and the device selection.
#include "menu_helpers.h"

#include "../bridge/cli_launch.h"
#include "../bridge/sys_message.h"
#include "judge.h"

#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

// Start-up warnings passed over before a reply; more are taken as the reply.
enum { WARNINGS_MAX = 16 };

enum LineStatus prompt_line(const char *prompt, char *buf, int size)
{
	fputs(prompt, stdout);
	fflush(stdout);
	return read_operator_line(buf, size);
}

// Passes a start-up warning of the console on, and drops what is left of
// it past REPLY_MAX.
static void pass_warning_on(int fd, const char *line, int count, int cut)
{
	char excerpt[EXCERPT_BUF_SIZE], rest[REPLY_BUF_SIZE];

	excerpt_reply(line, count, excerpt);
	fprintf(stderr, "Asterisk warned: \"%s\"\n", excerpt);
	while (cut && read_reply_line(fd, rest, &cut) > 0) {
		// the rest of a long warning is no reply either
	}
}

int query_reply_line(enum CliCommand command, char reply[REPLY_BUF_SIZE],
    int *cut)
{
	const char *text = cli_command_text(command);
	int fd, count, warnings = 0;

	if ((fd = run_cli_command(text)) == -1) {
		sys_message("Error getting data from Asterisk");
		exit(EXIT_DRIVER_FAILED);
	}
	// A server that sends nothing but warnings still ends the wait.
	while ((count = read_reply_line(fd, reply, cut)) > 0 &&
	    is_console_warning(reply) && warnings++ < WARNINGS_MAX)
		pass_warning_on(fd, reply, count, *cut);
	if (count == -1) {
		char what[sizeof("Error: cannot wait for the reply to \"\"") + CLI_TEXT_MAX];

		snprintf(what, sizeof(what), "Error: cannot wait for the reply to \"%s\"", text);
		report_wait_failure(what, fd);
		close(fd);
		exit(EXIT_DRIVER_FAILED);
	}
	close(fd);
	if (count == 0) {
		fprintf(stderr, "Error: Asterisk gave no reply to \"%s\"\n", text);
		exit(EXIT_DRIVER_FAILED);
	}
	return count;
}

void report_server_reply(const char *reply, int count)
{
	char excerpt[EXCERPT_BUF_SIZE];

	excerpt_reply(reply, count, excerpt);
	fprintf(stderr, "Asterisk replied: \"%s\"\n", excerpt);
	switch (classify_server_answer(reply)) {
	case ANSWER_NOT_CONNECTED:
		fputs("Hint: Asterisk is not running, or this user may not use its "
		    "control socket: start Asterisk, or run this as root or as a "
		    "member of the group that owns the socket\n", stderr);
		break;
	case ANSWER_NO_COMMAND:
		fputs("Hint: Asterisk has no tarv commands: the tarv channel driver "
		    "is not loaded (check: asterisk -rx \"module show like tarv\")\n",
		    stderr);
		break;
	case ANSWER_OTHER:
		break;
	}
}
