// The remote console's answers: a query's one reply line past the console's
// start-up warnings, and the judge of the console's own complaints.
#ifndef TARV_BRIDGE_CLI_QUERY_H
#define TARV_BRIDGE_CLI_QUERY_H

#include "cli_commands.h"
#include "cli_reply.h"

// A query's reply line and how it ended.
struct QueryReply {
	char line[REPLY_BUF_SIZE];
	int count;		// characters in line; 1 to REPLY_MAX when answered
	enum LineEnd end;	// as read_reply_line tells
	char past;		// with LINE_END_CUT: the byte after REPLY_MAX
};

// What became of a query; each but QUERY_ANSWERED is told on standard error.
enum QueryResult {
	QUERY_ANSWERED,		// reply holds its line
	QUERY_NOT_STARTED,	// the command could not start
	QUERY_WAIT_FAILED,	// waiting for its output, or reading it, failed
	QUERY_NO_REPLY		// the console gave no line, or an empty one
};

// Runs a line query and reads its reply: the first line that is not one of
// the console's start-up warnings, which go to standard error, each text
// once in a run. Never ends the program: the caller decides from the result.
enum QueryResult run_cli_query(enum CliCommand command, struct QueryReply *reply);

// What an answer that is not the one expected says of the server.
enum ServerAnswer {
	ANSWER_OTHER,
	ANSWER_NOT_CONNECTED,	// the console reached no server, or may not use its socket
	ANSWER_NO_COMMAND	// the server has no such command: no tarv driver
};

// Tells the remote console's own complaints apart by their start.
enum ServerAnswer classify_server_answer(const char *reply);

// Follows the caller's own message about an unusable reply: what the server
// answered, on one line with its control bytes escaped, and a hint where the
// answer is one of the remote console's own complaints.
void report_server_reply(const char *reply, int count);

// Whether a relayed command got through to the driver, as its output tells.
enum DriverHeard {
	DRIVER_HEARD,		// it answered
	DRIVER_SILENT,		// the console printed nothing
	DRIVER_COMPLAINED,	// the answer is one of the remote console's own complaints
	DRIVER_UNKNOWN		// Enter cut it short, and its console had not
				// answered when the wait for it ran out
};

// True when a change may have reached the driver: it heard it, or its fate
// is unknown, which the book of changes takes for heard. Only a W that was
// heard is a save.
int driver_may_have_heard(enum DriverHeard heard);

// Relays command as relay_cli_command does, and on a result of 0 sets heard.
// A showing cut short is judged when its console's fate is known: it is
// waited for, bounded, as before the next command.
int relay_to_driver(const char *command, enum DriverHeard *heard);

#endif
