// The real server behind the Asterisk tier: namespace, mounts and daemon,
// its console's users, and the scenes of its console.
#include "asterisk_server.h"
#include "../support/proc_watch.h"
#include "../support/texts.h"
#include "../support/timing.h"

#include <errno.h>
#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <string.h>
#include <sys/mount.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

// The server is installed under ROOT as if at PREFIX; the namespace shows
// it there. A build without the tier has no ROOT.
#ifndef TARV_ASTERISK_ROOT
#define TARV_ASTERISK_ROOT ""
#define TARV_ASTERISK_MODULES ""
#endif
static const char root_dir[] = TARV_ASTERISK_ROOT;
static const char prefix[] = TARV_ASTERISK_PREFIX;
static const char module_dir[] = TARV_ASTERISK_MODULES;

static const char server[] = "/usr/sbin/asterisk";

const char asterisk_socket_path[] = TARV_ASTERISK_PREFIX "/var/run/asterisk/asterisk.ctl";
const char asterisk_console_group[] = "dialout";

// The remote console's own configuration, which it reads at every start.
static const char console_conf[] = TARV_ASTERISK_PREFIX "/etc/asterisk/asterisk.conf";
static bool console_conf_mounted;

static std::vector<std::string> as_nobody(const std::string &groups,
    const std::string &program)
{
	return { "/usr/bin/setpriv", "--reuid=nobody", "--regid=nogroup", groups,
	    program };
}

std::vector<std::string> as_operator(const std::string &program)
{
	const struct group *g = getgrnam(asterisk_console_group);

	// Without the group setpriv fails, and says so, by its name.
	return as_nobody("--groups=" + (g != nullptr ? std::to_string(g->gr_gid) :
	    std::string(asterisk_console_group)), program);
}

std::vector<std::string> as_refused_user(const std::string &program)
{
	return as_nobody("--clear-groups", program);
}

static std::string var_dir()
{
	return std::string(prefix) + "/var";
}

std::string asterisk_refused()
{
	struct stat st;

	// cppcheck-suppress knownConditionTrueFalse ; the tier's build sets it
	if (root_dir[0] == '\0')
		return "this build has no Asterisk tier";
	if (geteuid() != 0)
		return "the Asterisk tier needs root for its mount namespaces";
	if (stat((std::string(root_dir) + prefix + "/sbin/asterisk").c_str(), &st) != 0)
		return "the built server is missing under " + std::string(root_dir);
	if (strpbrk(root_dir, ",:") != nullptr)
		return "the build folder's path holds ',' or ':', which overlay mounts cannot take";
	return "";
}

static std::string failed(const std::string &what)
{
	return what + ": " + strerror(errno);
}

// A private mount namespace, entered once: the kernel undoes every mount in
// it when the process ends, however it ends.
static bool enter_namespace(std::string &why)
{
	static bool entered;
	std::string opt = "lowerdir=" + std::string(root_dir) + "/opt:/opt";
	std::string sbin = "lowerdir=" + std::string(root_dir) + prefix + "/sbin:/usr/sbin";

	if (entered)
		return true;
	if (unshare(CLONE_NEWNS) == -1) {
		why = failed("unshare(CLONE_NEWNS)");
		return false;
	}
	entered = true;
	if (mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == -1) {
		why = failed("making / private");
		return false;
	}
	// Read-only overlays: the build tree's server shows at its compiled-in
	// prefix and at /usr/sbin/asterisk, over whatever the machine has.
	if (mount("overlay", "/opt", "overlay", MS_RDONLY, opt.c_str()) == -1) {
		why = failed("overlay on /opt");
		return false;
	}
	if (mount("overlay", "/usr/sbin", "overlay", MS_RDONLY, sbin.c_str()) == -1) {
		why = failed("overlay on /usr/sbin");
		return false;
	}
	// A console run as another user warns of a working folder it cannot
	// read, as one inside a checkout that only root may enter would be.
	if (chdir("/") == -1) {
		why = failed("chdir /");
		return false;
	}
	return true;
}

static bool write_file(const std::string &path, const std::string &text)
{
	std::ofstream f(path, std::ios::binary | std::ios::trunc);

	f << text;
	return static_cast<bool>(f.flush());
}

bool asterisk_prepare(AsteriskServer &s, const std::string &dir, std::string &why)
{
	static const char *const folders[] = { "run", "log", "lib", "spool", "cache" };
	std::string var = var_dir();

	s.dir = dir;
	if (!enter_namespace(why))
		return false;
	if (mount("tmpfs", var.c_str(), "tmpfs", 0, "mode=755") == -1) {
		why = failed("tmpfs on " + var);
		return false;
	}
	s.mounted = true;
	for (const char *f : folders) {
		std::string d = var + "/" + f;

		if ((mkdir(d.c_str(), 0755) == -1) ||
		    mkdir((d + "/asterisk").c_str(), 0755) == -1) {
			why = failed("mkdir " + d);
			return false;
		}
	}
	if (!write_file(dir + "/asterisk.conf", "[directories]\nastetcdir => " + dir +
	    "\nastmoddir => " + module_dir + "\n[files]\nastctlgroup => " +
	    asterisk_console_group + "\nastctlpermissions => 0660\n[options]\n") ||
	    !write_file(dir + "/logger.conf", "[general]\n[logfiles]\n")) {
		why = "cannot write the configuration in " + dir;
		return false;
	}
	return true;
}

static void sleep_ms(int ms)
{
	struct timespec ts = { 0, ms * 1000000L };

	nanosleep(&ts, nullptr);
}

std::string asterisk_rx(const std::string &command)
{
	std::string out;
	int fds[2];
	pid_t pid;
	char buf[4096];
	ssize_t n;

	if (pipe2(fds, O_CLOEXEC) == -1)
		return "asterisk_rx: pipe failed";
	switch (pid = fork()) {
	case -1:
		close(fds[0]);
		close(fds[1]);
		return "asterisk_rx: fork failed";
	case 0:
		dup2(fds[1], STDOUT_FILENO);
		dup2(fds[1], STDERR_FILENO);
		execl(server, "asterisk", "-rx", command.c_str(), (char *)nullptr);
		_exit(127);
	default:
		break;
	}
	close(fds[1]);
	while ((n = read(fds[0], buf, sizeof(buf))) > 0 || (n == -1 && errno == EINTR))
		if (n > 0)
			out.append(buf, (size_t)n);
	close(fds[0]);
	while (waitpid(pid, nullptr, 0) == -1 && errno == EINTR) {
		// wait again
	}
	return out;
}

bool asterisk_boot(AsteriskServer &s, bool driver_loaded, std::string &why)
{
	std::string conf = s.dir + "/asterisk.conf", log = s.dir + "/daemon.log";
	std::string modules = "[modules]\nautoload = no\n";

	if (driver_loaded)
		modules += "load => tarv_test_driver.so\n";
	if (!write_file(s.dir + "/modules.conf", modules)) {
		why = "cannot write modules.conf";
		return false;
	}
	switch (s.pid = fork()) {
	case -1:
		why = failed("fork");
		return false;
	case 0: {
		int out = open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
		int in = open("/dev/null", O_RDONLY);

		// Should the test die, its daemon dies with it. A session of its
		// own: no job-control signal meant for the test's process group
		// or session reaches it, as a SIGCONT would while a test holds it
		// stopped.
		prctl(PR_SET_PDEATHSIG, SIGKILL);
		if (setsid() == -1 || out == -1 || in == -1 || dup2(in, STDIN_FILENO) == -1 ||
		    dup2(out, STDOUT_FILENO) == -1 || dup2(out, STDERR_FILENO) == -1)
			_exit(126);
		execl(server, "asterisk", "-f", "-C", conf.c_str(), (char *)nullptr);
		_exit(127);
	}
	default:
		break;
	}
	for (int64_t end = mono_ms() + 20000; mono_ms() < end; sleep_ms(10)) {
		if (waitpid(s.pid, nullptr, WNOHANG) == s.pid) {
			s.pid = -1;
			why = "the daemon ended at start:\n" + asterisk_daemon_log(s);
			return false;
		}
		if (asterisk_rx("core waitfullybooted").find("fully booted") !=
		    std::string::npos)
			return true;
	}
	why = "the daemon did not boot within 20 s:\n" + asterisk_daemon_log(s);
	asterisk_halt(s);
	return false;
}

bool asterisk_freeze(const AsteriskServer &s, std::string &why)
{
	auto all_stopped = [](const std::string &states) {
		return !states.empty() &&
		    states.find_first_not_of("Tt") == std::string::npos;
	};
	const int bound = bound_ms(10000);
	std::string states;

	if (kill(s.pid, SIGSTOP) == -1) {
		why = failed("SIGSTOP to the daemon");
		return false;
	}
	for (int64_t end = mono_ms() + bound;; sleep_ms(1)) {
		if (all_stopped(states = thread_states_of(s.pid)))
			return true;
		if (mono_ms() >= end)
			break;
	}
	kill(s.pid, SIGCONT);
	why = "the daemon's threads were not all stopped " +
	    std::to_string(bound) + " ms after SIGSTOP: their states \"" +
	    states + "\"";
	return false;
}

void asterisk_halt(AsteriskServer &s)
{
	if (s.pid <= 0)
		return;
	asterisk_rx("core stop now");
	for (int64_t end = mono_ms() + 10000; mono_ms() < end; sleep_ms(10))
		if (waitpid(s.pid, nullptr, WNOHANG) == s.pid) {
			s.pid = -1;
			return;
		}
	kill(s.pid, SIGKILL);
	while (waitpid(s.pid, nullptr, 0) == -1 && errno == EINTR) {
		// wait again
	}
	s.pid = -1;
}

void asterisk_release(AsteriskServer &s)
{
	asterisk_halt(s);
	asterisk_restore_console_config();
	if (s.mounted)
		umount2(var_dir().c_str(), MNT_DETACH);
	s.mounted = false;
}

std::string asterisk_daemon_log(const AsteriskServer &s)
{
	std::ifstream f(s.dir + "/daemon.log", std::ios::binary);
	std::stringstream ss;

	ss << f.rdbuf();
	return ss.str();
}

// Mounts a root-owned copy of the console's configuration, text and mode
// its own, over the built one inside this test's namespace, until
// asterisk_release or asterisk_restore_console_config.
static bool mount_console_config(const std::string &text, mode_t mode,
    std::string &why)
{
	std::string copy = var_dir() + "/console-asterisk.conf";

	if (!enter_namespace(why))
		return false;
	asterisk_restore_console_config();
	// The copy lives on the test's own var tmpfs, owned by root.
	int fd = open(copy.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
	if (fd == -1 || write(fd, text.data(), text.size()) != (ssize_t)text.size() ||
	    fchmod(fd, mode) == -1) {
		why = failed("a copy at " + copy + " (asterisk_prepare first)");
		if (fd != -1)
			close(fd);
		return false;
	}
	close(fd);
	if (mount(copy.c_str(), console_conf, nullptr, MS_BIND, nullptr) == -1) {
		why = failed(std::string("bind mount over ") + console_conf);
		return false;
	}
	console_conf_mounted = true;
	return true;
}

bool asterisk_hide_console_config(std::string &why)
{
	std::ifstream f(console_conf, std::ios::binary);
	std::stringstream text;

	if (console_conf_mounted)
		return true;
	text << f.rdbuf();
	return mount_console_config(text.str(), 0600, why);
}

bool asterisk_add_console_config_line(const std::string &line, std::string &why)
{
	std::ifstream f(console_conf, std::ios::binary);
	std::stringstream text;

	asterisk_restore_console_config();
	text << f.rdbuf() << line << "\n";
	return mount_console_config(text.str(), 0644, why);
}

void asterisk_restore_console_config()
{
	if (console_conf_mounted)
		umount2(console_conf, MNT_DETACH);
	console_conf_mounted = false;
}

// Reads what fd holds now, at most once, into first; -1 at its end.
static int first_bytes(int fd, std::string &first)
{
	char buf[256];
	ssize_t n = read(fd, buf, sizeof(buf));

	if (n > 0)
		first.append(buf, (size_t)n);
	return n == 0 ? -1 : 0;
}

bool asterisk_hold_consoles(HeldConsoles &h, int n, std::string &why)
{
	std::vector<std::string> first((size_t)n);
	size_t base = h.pids.size();
	// What each held console runs; the tests drop it from the record.
	const char *display = LEVEL_DISPLAY.c_str();

	for (int i = 0; i < n; i++) {
		int fds[2];
		pid_t pid;

		if (pipe2(fds, O_CLOEXEC) == -1 || (pid = fork()) == -1) {
			why = failed("console " + std::to_string(i));
			return false;
		}
		if (pid == 0) {
			int in = open("/dev/null", O_RDONLY);

			prctl(PR_SET_PDEATHSIG, SIGKILL);
			if (in == -1 || dup2(in, STDIN_FILENO) == -1 ||
			    dup2(fds[1], STDOUT_FILENO) == -1 || dup2(fds[1], STDERR_FILENO) == -1)
				_exit(126);
			execl(server, "asterisk", "-rx", display, (char *)nullptr);
			_exit(127);
		}
		close(fds[1]);
		fcntl(fds[0], F_SETFL, O_NONBLOCK);
		h.pids.push_back(pid);
		h.fds.push_back(fds[0]);
	}
	for (int64_t end = mono_ms() + 20000;; sleep_ms(5)) {
		int waiting = 0;

		for (int i = 0; i < n; i++) {
			std::string &got = first[(size_t)i];

			if (!got.empty())
				continue;
			if (first_bytes(h.fds[base + (size_t)i], got) == -1) {
				why = "console " + std::to_string(i) + " ended without a byte";
				return false;
			}
			if (got.empty()) {
				waiting++;
			} else if (got[0] != '\r') {
				why = "console " + std::to_string(i) + " printed \"" + got +
				    "\", not the level display";
				return false;
			}
		}
		if (waiting == 0)
			return true;
		if (mono_ms() >= end) {
			why = std::to_string(waiting) + " of " + std::to_string(n) +
			    " consoles printed nothing within 20 s";
			return false;
		}
	}
}

void asterisk_free_consoles(HeldConsoles &h)
{
	for (pid_t pid : h.pids)
		kill(pid, SIGKILL);
	for (pid_t pid : h.pids)
		while (waitpid(pid, nullptr, 0) == -1 && errno == EINTR) {
			// wait again
		}
	for (int fd : h.fds)
		close(fd);
	h = HeldConsoles();
}
