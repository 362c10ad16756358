// The remote consoles: one record for each, from its start to its end, in
// one table; and the consoles whose showing ended before their verdict,
// held there and heard out in every later wait.
#ifndef TARV_BRIDGE_CONSOLE_H
#define TARV_BRIDGE_CONSOLE_H

#include "cli_commands.h"
#include "console_words.h"
#include "verdict.h"

#include <sys/select.h>
#include <sys/types.h>

// What is known of a console's fate from what it wrote.
enum ConsoleFate {
	CONSOLE_RUNNING,	// not yet known: it may still send its command
	CONSOLE_ANSWERED,	// the driver's words came past the console's own
	CONSOLE_SILENT,		// its output ended with nothing past its own words
	CONSOLE_COMPLAINED	// it said it never got through
};

enum {
	CONSOLES_MAX = 8,	// records at once: the one read and those held
	LINGER_MS = 1000	// the longest wait for held consoles before a command
};

struct Console {
	struct ConsoleScan seen;	// what its output has shown so far
	long ticket;			// its number, counted from 1 as consoles start
	pid_t pid;			// the child
	int pipe;			// the reading end of its output; -1 once let go
	int pidfd;			// readable once the child has ended; -1: none
	int output_ended;		// that output was read to its end
	enum ConsoleFate fate;
	int in_table;			// its record is a slot of the table
	int held;			// its showing is over, its fate not yet known
	int watched;			// its verdict goes to consoles_next_settled
	int orders;			// no command may start before it has sent its own
	int overtaken_told;		// a command was let start before it: told
	char command[CLI_TEXT_SIZE];	// the text it runs
};

// A fresh record for command, not started, outside the table.
void console_init(struct Console *console, const char *command);

// A fresh record in the table, numbered; a table whose every slot is held
// hands its held consoles over first (consoles_hand_over).
struct Console *console_new(const char *command);

// Takes the next bytes the console wrote, or with count 0 the end of its
// output; the fate follows.
void console_took(struct Console *console, const char *bytes, long count);

// Closes what the record holds of its child, keeping errno: its pipe and
// its pidfd. The child is not waited for: the reaper collects it.
void console_let_go(struct Console *console);

// Lets the console go and gives its slot back, telling nothing: for a
// query, whose reader tells what it got, and a start or a wait that failed.
void console_release(struct Console *console);

// Lets the console go, tells its verdict when it never got through, and
// gives its slot back; the verdict.
struct Relayed console_finish(struct Console *console);

// The showing of console is over while its fate is unknown: its record
// stays in the table, its pipe open and drained in every later wait, until
// it answers or ends, and no command starts before it, bounded. A watched
// one's verdict is queued then.
void console_hold(struct Console *console, int watched);

// Adds the held consoles' descriptors to set; the highest descriptor in
// it, maxfd or above. -1 with EBADF when one is past what select() watches.
int consoles_watch(fd_set *set, int maxfd);

// Reads what the held consoles marked in ready wrote; each whose fate is
// then known is finished.
void consoles_tend(const fd_set *ready);

// The one wait for held consoles: before a command starts, so that it
// cannot overtake one that may not have sent its own yet. At most LINGER_MS
// of the menu's own running time: a stop (^Z) does not use it up. A console
// still in doubt after it is kept, and the operator told.
void consoles_wait_before_command(void);

// Before the operator leaves: waits as before a command, but for the held
// consoles whose verdict is wanted, and tells nothing: what is still in
// doubt then is the caller's to tell.
void consoles_wait_for_watched(void);

// At the end of the run, or when the table is full: the held consoles go
// to a process of their own that hears them out to their end, bounded,
// without the terminal; the menu forgets them.
void consoles_hand_over(void);

// The next verdict of a watched console that was held, in the order they
// became known: 1, or 0 when there is none.
int consoles_next_settled(struct Relayed *settled);

#endif
