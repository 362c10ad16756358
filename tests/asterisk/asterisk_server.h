// A real Asterisk daemon of one test's own: a private mount namespace in
// which /usr/sbin/asterisk is the server built from the release tarball, with
// fresh run, log and lib folders, and the tarv test module loaded or not;
// the users who may use its console or not, and the scenes of its console.
#ifndef TARV_TESTS_ASTERISK_SERVER_H
#define TARV_TESTS_ASTERISK_SERVER_H

#include <string>
#include <sys/types.h>
#include <vector>

struct AsteriskServer {
	std::string dir;	// the test's folder: configuration and daemon log
	pid_t pid = -1;		// the daemon, while it runs
	bool mounted = false;	// fresh var folders mounted
};

// The control socket's path as the built server has it compiled in.
extern const char asterisk_socket_path[];

// The group that owns the control socket (mode 0660), as on a Debian
// machine where operators are members of dialout.
extern const char asterisk_console_group[];

// An argument vector that runs program as an operator: nobody, in the
// socket's group only. Program must be reachable for nobody (see
// world_menu_copy).
std::vector<std::string> as_operator(const std::string &program);

// The same for nobody without that group, whom the socket refuses.
std::vector<std::string> as_refused_user(const std::string &program);

// Why the tier cannot run in this process, or "" when it can.
std::string asterisk_refused();

// Enters the namespace (once per process) and mounts fresh var folders;
// the configuration goes to dir. False, with why, when that fails.
bool asterisk_prepare(AsteriskServer &s, const std::string &dir, std::string &why);

// Starts the daemon and waits until it has fully booted.
bool asterisk_boot(AsteriskServer &s, bool driver_loaded, std::string &why);

// Stops the daemon with SIGSTOP and returns once every one of its threads
// is stopped: kill() returns while some still run, and may accept a
// console. False, with the threads' states, when they are not all stopped
// within the bound; the daemon is then resumed.
bool asterisk_freeze(const AsteriskServer &s, std::string &why);

// Stops the daemon, killing it if it does not end in time.
void asterisk_halt(AsteriskServer &s);

// Halts the daemon and unmounts what asterisk_prepare mounted.
void asterisk_release(AsteriskServer &s);

// Runs "/usr/sbin/asterisk -rx COMMAND"; its output and standard error.
std::string asterisk_rx(const std::string &command);

// The daemon's own output so far, for failure messages.
std::string asterisk_daemon_log(const AsteriskServer &s);

// Makes the console's own asterisk.conf (under the prefix) readable by root
// alone, by mounting a root-owned 0600 copy over it inside this test's
// namespace, until asterisk_release. Needs asterisk_prepare first.
bool asterisk_hide_console_config(std::string &why);

// The same with one line added to it, readable by everyone, until
// asterisk_release or the restore below.
bool asterisk_add_console_config_line(const std::string &line, std::string &why);

// Shows the console's own configuration as built again.
void asterisk_restore_console_config();

// Remote consoles that each hold one of the server's 128 console slots:
// each runs the endless level display, its output pipe kept open.
struct HeldConsoles {
	std::vector<pid_t> pids;
	std::vector<int> fds;	// the read ends of their output pipes
};

// Starts n consoles and returns once each has printed its first byte, the
// display's carriage return; false, with why, when one did not.
bool asterisk_hold_consoles(HeldConsoles &h, int n, std::string &why);

// Kills and reaps them; the server frees their slots as its handlers see
// them hang up, within milliseconds.
void asterisk_free_consoles(HeldConsoles &h);

#endif
