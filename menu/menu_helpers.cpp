// Prompts, line queries and the report of unusable replies, shared by the
// main loop, the level dialogs and the device selection.
#include "menu_helpers.h"

#include "../bridge/cli_launch.h"
#include "../bridge/sys_message.h"
#include "judge.h"

#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

char *prompt_line(const char *prompt, char *buf, int size)
{
	fputs(prompt, stdout);
	fflush(stdout);
	return fgets(buf, size, stdin);
}

int query_reply_line(enum CliCommand command, char reply[REPLY_BUF_SIZE])
{
	const char *text = cli_command_text(command);
	int fd, count;

	if ((fd = run_cli_command(text)) == -1) {
		sys_message("Error getting data from Asterisk");
		exit(EXIT_DRIVER_FAILED);
	}
	count = read_reply_line(fd, reply);
	close(fd);
	if (count <= 0) {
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
