// A real Asterisk daemon of one test's own: a private mount namespace in
// which /usr/sbin/asterisk is the server built from the release tarball, with
// fresh run, log and lib folders, and the tarv test module loaded or not.
#ifndef TARV_TESTS_ASTERISK_SERVER_H
#define TARV_TESTS_ASTERISK_SERVER_H

#include <string>
#include <sys/types.h>

struct AsteriskServer {
	std::string dir;	// the test's folder: configuration and daemon log
	pid_t pid = -1;		// the daemon, while it runs
	bool mounted = false;	// fresh var folders mounted
};

// The control socket's path as the built server has it compiled in.
extern const char asterisk_socket_path[];

// Why the tier cannot run in this process, or "" when it can.
std::string asterisk_refused();

// Enters the namespace (once per process) and mounts fresh var folders;
// the configuration goes to dir. False, with why, when that fails.
bool asterisk_prepare(AsteriskServer &s, const std::string &dir, std::string &why);

// Starts the daemon and waits until it has fully booted.
bool asterisk_boot(AsteriskServer &s, bool driver_loaded, std::string &why);

// Stops the daemon, killing it if it does not end in time.
void asterisk_halt(AsteriskServer &s);

// Halts the daemon and unmounts what asterisk_prepare mounted.
void asterisk_release(AsteriskServer &s);

// Runs "/usr/sbin/asterisk -rx COMMAND"; its output and standard error.
std::string asterisk_rx(const std::string &command);

// The daemon's own output so far, for failure messages.
std::string asterisk_daemon_log(const AsteriskServer &s);

#endif
