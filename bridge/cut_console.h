// The console of a showing cut short by Enter, held until it has sent its
// command or a bound ran out: the server gets the commands in the order chosen.
#ifndef TARV_BRIDGE_CUT_CONSOLE_H
#define TARV_BRIDGE_CUT_CONSOLE_H

#include "console.h"

// The longest wait for a console whose showing was cut short.
enum { LINGER_MS = 1000 };

// The showing of console was cut short; its record, pipe and all, is this
// unit's now (the caller's pipe becomes -1). Until its answer's first line
// is read the console's fate is unknown, and while all it wrote may be
// start-up warnings it may not have sent its command yet, and a closed pipe
// would kill it: the pipe then stays open, and what comes is read and
// dropped until it tells the answer. A console held before is let go
// first, as before a command.
void cut_console_hold(struct Console *console);

// Before the next command starts: waits for the held console, if any, to
// end, for at most LINGER_MS, and lets it go. When the bound ran out before
// it wrote more than warnings, says on standard error that the next command
// may reach the server first.
void cut_console_before_command(void);

// For the verdict on the command of the held console: waits for it as
// before a command and lets it go. Returns 1 when its fate is known (it
// ended, or its answer was read), with its record in console; 0 when
// the bound ran out first; -1 when no console was held.
int cut_console_verdict(struct Console *console);

// As the program ends: waits as before a command, so that the held
// console's command still reaches the server; says nothing.
void cut_console_at_end(void);

#endif
