// The bridge as the menu sees it: the start of a run, a query, the relay
// that tells what the driver heard, and the end; with the command texts,
// the screen, the operator's input and the exit statuses that go with them.
// The menu includes no other header of the bridge.
#ifndef TARV_BRIDGE_BRIDGE_H
#define TARV_BRIDGE_BRIDGE_H

#include "cli_commands.h"
#include "screen.h"
#include "escape.h"
#include "exit_status.h"
#include "operator_input.h"

enum {
	REPLY_MAX = 255,		// characters of one reply line
	REPLY_BUF_SIZE = REPLY_MAX + 1
};

// The start-up work, in the order it must be done: the standard
// descriptors claimed, SIGPIPE and SIGXFSZ caught, the reaper of children
// installed, then what every child shares prepared. -1 after telling why:
// the run cannot go on.
int bridge_start(void);

// Ends the run with status; a console whose showing was cut short still
// gets to send its command first, as at every end of the run.
[[noreturn]] void bridge_end(int status);

// How much of its answer a reply line holds. Replies are fields with a
// comma between two: one cut at REPLY_MAX ends inside a field, or just
// before a comma, every field in it whole.
enum ReplyCut {
	REPLY_WHOLE,		// the line ended within REPLY_MAX
	REPLY_CUT_IN_FIELD,	// it went on, its last field perhaps cut
	REPLY_CUT_AFTER_FIELD	// it went on with a comma: its last field is whole
};

// A query's reply line, finished: a CR before its line feed belongs to the
// line end and is not in it.
struct QueryReply {
	char line[REPLY_BUF_SIZE];
	int count;		// characters in line; 1 to REPLY_MAX when answered
	enum ReplyCut cut;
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

// Runs command and shows its output until it ends or a line arrives on
// standard input: 0 then, -1 when it failed to start or a wait failed (told).
// On 0 heard, when not NULL, says what the driver heard.
// A showing cut short is judged when its console's fate is known: it is
// waited for, bounded, as before the next command.
int relay_to_driver(const char *command, enum DriverHeard *heard);

#endif
