// Starting one remote-console command per child process, and collecting ended children.
#ifndef TARV_BRIDGE_CLI_LAUNCH_H
#define TARV_BRIDGE_CLI_LAUNCH_H

// The server executable; fixed at build time, never chosen at run time.
extern const char tarv_server_path[];

// Starts the server with one command text; returns the pipe's non-blocking
// reading end (the caller closes it), or -1 after writing why.
int run_cli_command(const char *command);

// SIGCHLD handler: collects every child that has ended.
void reap_children(int signo);

// Installs reap_children for SIGCHLD with restarting reads; -1 on failure.
int install_child_reaper(void);

#endif
