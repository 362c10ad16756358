// Starting one remote-console command per child process, and collecting ended children.
#ifndef TARV_BRIDGE_CLI_LAUNCH_H
#define TARV_BRIDGE_CLI_LAUNCH_H

#include "console.h"

#include <sys/types.h>

// The server executable; fixed at build time, never chosen at run time.
extern const char tarv_server_path[];

// Starts the server with one command text in a fresh record of its
// console, which the caller then owns: its child, its pipe's non-blocking
// reading end, its command. A console cut short before is waited for first,
// bounded, so that no command overtakes it. 0, or -1 after writing why,
// with nothing of the start left open.
int start_console(struct Console *console, const char *command);

// start_console for a caller that wants only the pipe's reading end (it
// closes it), or -1.
int run_cli_command(const char *command);

// Opens /dev/null on each of 0, 1 and 2 that is closed, so that no pipe
// of ours ever takes a standard descriptor's number; -1 on failure.
int claim_standard_fds(void);

// Does once, before the first command, what every child would do alike:
// marks the descriptors inherited above 2 close-on-exec, moves the program
// to "/", and notes whether a child must unblock signals. Call it after
// install_child_reaper, which unblocks SIGCHLD, so that the mask it notes
// is the one every child gets; nothing of it can end the program.
void prepare_children(void);

// SIGCHLD handler: collects every child that has ended.
void reap_children(int signo);

// Installs reap_children for SIGCHLD with restarting reads; -1 on failure.
int install_child_reaper(void);

#endif
