// Starting one remote-console command per child process, and collecting ended children.
#ifndef TARV_BRIDGE_CLI_LAUNCH_H
#define TARV_BRIDGE_CLI_LAUNCH_H

#include "console.h"

#include <sys/types.h>

// The server executable; fixed at build time, never chosen at run time.
extern const char tarv_server_path[];

// Starts the server with the record's command text: its child, its
// pidfd, its pipe's non-blocking reading end go into the record, which its
// caller owns. 0, or -1 after writing why, with nothing of the start left
// open.
int start_console(struct Console *console);

// start_console for a caller that wants only the pipe's reading end (it
// closes it), or -1; it waits for no held console.
int run_cli_command(const char *command);

// Opens /dev/null on each of 0, 1 and 2 that is closed, so that no pipe
// of ours ever takes a standard descriptor's number; -1 on failure.
int claim_standard_fds(void);

// Does once, before the first command, what every child would do alike:
// marks the descriptors inherited above 2 close-on-exec and moves the
// program to "/"; nothing of it can end the program.
void prepare_children(void);

// SIGCHLD handler: collects every child that has ended.
void reap_children(int signo);

// Installs reap_children for SIGCHLD with restarting reads; -1 on failure.
int install_child_reaper(void);

#endif
