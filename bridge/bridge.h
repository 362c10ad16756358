// The bridge as the menu sees it: the start of a run, a query, the relay
// that tells what the driver heard, and the end; with the command texts,
// the screen, the operator's input and the exit statuses that go with them.
// The menu includes no other header of the bridge.
#ifndef TARV_BRIDGE_BRIDGE_H
#define TARV_BRIDGE_BRIDGE_H

#include "cli_commands.h"
#include "escape.h"
#include "exit_status.h"
#include "operator_input.h"
#include "reply.h"
#include "screen.h"
#include "verdict.h"

// The start-up work, in the order it must be done: the standard
// descriptors claimed, SIGPIPE and SIGXFSZ caught, the reaper of children
// installed, then what every child shares prepared. -1 after telling why:
// the run cannot go on.
int bridge_start(void);

// Ends the run with status at once; a console still in doubt is handed to
// a process that hears it out, so that it still gets to send its command.
[[noreturn]] void bridge_end(int status);

// Runs a line query and reads its reply: the first line that is not the
// console's own warning, which goes to standard error, each text once in a
// run. It first waits for held consoles, bounded, as a relay does. Never
// ends the program: the caller decides from the result.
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

// True when a change may have reached the driver: it heard it, or its fate
// is unknown, which the book of changes takes for heard. Only a W that was
// heard is a save.
int driver_may_have_heard(enum DriverHeard heard);

// Runs command and shows its output until it ends or a line arrives on
// standard input: 0 then, -1 when it failed to start or a wait failed
// (told). A command that never got through is told. When relayed is not
// NULL the command changes the driver's state: no later command starts
// before it has sent its own, bounded, and relayed gets its verdict, which
// is DRIVER_UNKNOWN when its showing ended first; that verdict, once known,
// comes from next_verdict. NULL: it only shows something.
int relay_to_driver(const char *command, struct Relayed *relayed);

// The verdict, now known, of a relayed command that was DRIVER_UNKNOWN, in
// the order they became known: 1, or 0 when there is none yet.
int next_verdict(struct Relayed *verdict);

// Before leaving: waits, bounded as before a command, for the relayed
// commands still in doubt whose verdicts are wanted, so that they are known.
void wait_for_verdicts(void);

#endif
