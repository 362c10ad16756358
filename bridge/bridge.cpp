// The bridge's one face: the start and the end of a run, the query, the
// relay with its verdict, and the judges of the server's answers.
#include "bridge.h"

#include "cli_launch.h"
#include "cli_query.h"
#include "cli_reply.h"
#include "console.h"
#include "console_words.h"
#include "sys_message.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

int bridge_start(void)
{
	if (claim_standard_fds() == -1) {
		sys_message("Error: cannot open /dev/null");
		return -1;
	}
	if (screen_init() == -1) {
		sys_message("Error: cannot catch SIGPIPE and SIGXFSZ");
		return -1;
	}
	if (install_child_reaper() == -1) {
		sys_message("Error: cannot install the child handler");
		return -1;
	}
	prepare_children();
	return 0;
}

void bridge_end(int status)
{
	// No wait here: what is still in doubt is heard out by another.
	consoles_hand_over();
	exit(status);
}

enum QueryResult run_cli_query(enum CliCommand command, struct QueryReply *reply)
{
	const char *text = cli_command_text(command);
	struct Console *console;
	enum QueryResult result;

	consoles_wait_before_command();
	console = console_new(text);
	if (start_console(console) == -1) {
		console_release(console);
		sys_message("Error getting data from Asterisk");
		return QUERY_NOT_STARTED;
	}
	result = read_query_reply(console->pipe, reply);
	if (result == QUERY_WAIT_FAILED) {
		char what[sizeof("Error: cannot wait for the reply to \"\"") + CLI_TEXT_MAX];

		snprintf(what, sizeof(what), "Error: cannot wait for the reply to \"%s\"", text);
		report_wait_failure(what, console->pipe);
	}
	// What follows its line stays unread: the console has answered, and
	// dies at its next write; the reaper collects it.
	console_release(console);
	if (result == QUERY_NO_REPLY)
		screen_error("Error: Asterisk gave no reply to \"%s\"\n", text);
	return result;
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

int relay_to_driver(const char *command, struct Relayed *relayed)
{
	return relay_judged(command, relayed);
}

int next_verdict(struct Relayed *verdict)
{
	return consoles_next_settled(verdict);
}

void wait_for_verdicts(void)
{
	consoles_wait_for_watched();
}
