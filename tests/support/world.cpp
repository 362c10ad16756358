// The worlds of the end-to-end tests: the simulator, or a real Asterisk.
#include "world.h"
#include "proc_watch.h"
#include "timing.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>

// Gives a test its own temporary folder and a server behind the menu, then runs programs against
// that server and reads back what they sent. WorldTest drives it: SetUp makes the folder, start or
// world_run_piped serves the backend on first use and launches the menu, and TearDown closes the
// terminal before the folder goes. Settings in World such as server_up and display_updates must be
// in place before that first use, since world_serve acts once. The simulator is steered through
// environment variables and files in the folder, the real server through console commands sent by
// real_server. Expected screens are built here too, for comparison with what the terminal shows.
enum {
	// The longest text the console takes: "cli quit after ", the text and
	// a NUL fill at most the server's 512-byte read.
	CONSOLE_TEXT_MAX = 512 - 15 - 1,
	// An even count, so a byte's two digits never part: 400 digits carry 200 bytes. With "tarv
	// test names-add", a blank and a "+" that makes 421 characters, under the 496 allowed.
	NAME_CHUNK = 400,	// hex digits of a name in one word, well within a text
	// The three words that open each names command bring 60 to exactly 63.
	WORDS_PER_COMMAND = 60	// the console keeps 63 words
};

bool world_init(World &w)
{
	char tmpl[] = "/tmp/tarv-test-XXXXXX";

	// mkdtemp fills in the X's in place. On failure dir stays as it was, so for a fresh world it
	// is empty and world_remove has no folder to delete.
	if (mkdtemp(tmpl) == nullptr)
		return false;
	w.dir = tmpl;
	return true;
}

void world_remove(World &w)
{
	// The server is released before the folder is deleted, because it was prepared with that
	// folder.
	if (w.backend == BACKEND_ASTERISK && real_server != nullptr)
		real_server->release(w.server);
	if (!w.dir.empty()) {
		// NOLINTNEXTLINE(cert-env33-c): a fixed command on the test's own folder
		EXPECT_EQ(system(("rm -rf '" + w.dir + "'").c_str()), 0);
	}
	// An emptied dir makes a second call skip the deletion; renew and TearDown may both come here.
	w.dir.clear();
}

// Every process of a world's menu carries this mark: the menu, its
// consoles, and what hears them out after it.
static std::string world_mark(const World &w)
{
	return "TARV_WORLD=" + w.dir;
}

std::vector<std::string> world_env(const World &w)
{
	std::vector<std::string> env = { "PATH=/usr/bin:/bin", "TERM=dumb",
		world_mark(w) };

	// The real server's menu gets only these three variables. Neither faults nor extra_env reaches
	// it, and display_updates goes to the server as a command in world_serve.
	if (w.backend == BACKEND_ASTERISK)
		return env;
	env.insert(env.end(), {
		"TARV_SIM_STATE=" + w.dir + "/state",
		"TARV_SIM_LOG=" + w.dir + "/log",
		"TARV_SIM_FAST=1",
		"TARV_SIM_FAULTS=" + w.faults,
	});
	if (w.display_updates >= 0)
		env.push_back("TARV_SIM_DISPLAY_LINES=" + std::to_string(w.display_updates));
	// The simulator outlives the test, unless the test sets its lifetime.
	bool lifetime_set = false;
	// rfind with position 0 is a prefix test. The default lifetime is added only when the test
	// gives none, so the variable does not stand twice in the environment.
	for (const std::string &e : w.extra_env)
		lifetime_set = lifetime_set || e.rfind("TARV_SIM_LIFETIME=", 0) == 0;
	if (!lifetime_set)
		env.push_back("TARV_SIM_LIFETIME=" + std::to_string(sim_lifetime_s()));
	env.insert(env.end(), w.extra_env.begin(), w.extra_env.end());
	return env;
}

static void write_file(const std::string &path, const std::string &text)
{
	std::ofstream f(path, std::ios::binary | std::ios::trunc);

	f << text;
	ASSERT_TRUE(f.flush()) << path;
}

// The simulator's server state, as the file beside its state names it.
static void sim_server_state(const World &w, const char *state)
{
	write_file(w.dir + "/state.server", state);
}

void world_serve(World &w)
{
	std::string why;

	if (w.served)
		return;
	// Set before the work, so a failed start is not tried again by the next caller. The assertions
	// below only leave this function; callers must check for a fatal failure themselves.
	w.served = true;
	if (w.backend == BACKEND_SIM) {
		// A server that is down outranks a missing driver. With both settings true no file is
		// written.
		if (!w.server_up)
			sim_server_state(w, "down");
		else if (!w.driver_loaded)
			sim_server_state(w, "nodriver");
		return;
	}
	ASSERT_TRUE(real_server->prepare(w.server, w.dir, why)) << why;
	// A server meant to be down is still prepared, only not booted.
	if (!w.server_up)
		return;
	ASSERT_TRUE(real_server->boot(w.server, w.driver_loaded, why)) << why;
	if (w.display_updates >= 0)
		real_server->rx("tarv test meter " +
		    std::to_string(w.display_updates));
}

void world_run(World &w, const std::string &command)
{
	ASSERT_NO_FATAL_FAILURE(world_serve(w));
	if (w.backend == BACKEND_ASTERISK) {
		real_server->rx(command);
		// Clears the log after the setup command, so that it is not counted among the menu's own
		// commands.
		real_server->rx("tarv test log clear");
		return;
	}
	// The command stands in single quotes for the shell, so it must not contain one itself. Only
	// the state is named here, not the log that world_env names.
	std::string cmd = "TARV_SIM_STATE='" + w.dir + "/state' '" TARV_SIM_BIN
	    "' -rx '" + command + "' >/dev/null";

	ASSERT_EQ(system(cmd.c_str()), 0) << cmd;	// NOLINT(cert-env33-c): fixed text
}

// Writes what the pipe takes now; true once all is written or the reader
// has gone. SIGPIPE stays blocked meanwhile, and one it raised is taken.
static bool feed(int fd, const std::string &input, size_t &off)
{
	sigset_t pipe_set, old;
	ssize_t n;

	sigemptyset(&pipe_set);
	sigaddset(&pipe_set, SIGPIPE);
	pthread_sigmask(SIG_BLOCK, &pipe_set, &old);
	while (off < input.size() &&
	    (n = write(fd, input.data() + off, input.size() - off)) > 0)
		off += (size_t)n;
	// Taken before sigtimedwait can change errno. With input left over, errno is that of the write
	// that stopped the loop: a full pipe or an interruption means try later, anything else ends
	// the feeding.
	bool done = off == input.size() || (errno != EAGAIN && errno != EINTR);
	if (off < input.size() && errno == EPIPE) {
		struct timespec zero = { 0, 0 };

		// A SIGPIPE still pending when the old mask returns would be delivered then and could end
		// the test program. The zero timeout keeps this from waiting.
		sigtimedwait(&pipe_set, nullptr, &zero);
	}
	pthread_sigmask(SIG_SETMASK, &old, nullptr);
	return done;
}

// Appends what fd holds now to text; false at its end.
static bool drain(int fd, std::string &text)
{
	char buf[4096];
	ssize_t n;

	// Needs a non-blocking descriptor, or the loop would hang once the pipe is empty but still
	// open. Text read before an end or an error is kept.
	while ((n = read(fd, buf, sizeof(buf))) > 0)
		text.append(buf, (size_t)n);
	return !(n == 0 || (n == -1 && errno != EAGAIN && errno != EINTR));
}

static std::vector<char *> c_strings(const std::vector<std::string> &v)
{
	std::vector<char *> out;

	// The pointers borrow from v, which must outlive them and stay unchanged. The const_cast only
	// suits execve's parameter type.
	std::transform(v.begin(), v.end(), std::back_inserter(out),
	    [](const std::string &a) { return const_cast<char *>(a.c_str()); });
	out.push_back(nullptr);
	return out;
}

// The body of world_run_piped; stdin_fd is the child's standard input, or
// -1 for a pipe fed with input.
static PipedRun run_piped(const std::vector<std::string> &argv,
    const std::vector<std::string> &env, int stdin_fd, const std::string &input,
    const LaunchState &launch, int timeout_ms)
{
	std::vector<char *> av = c_strings(argv), ev = c_strings(env);
	int in[2] = { -1, -1 }, out[2] = { -1, -1 }, err[2] = { -1, -1 };
	PipedRun r;
	pid_t pid;

	if ((stdin_fd == -1 && pipe2(in, O_CLOEXEC) == -1) ||
	    pipe2(out, O_CLOEXEC) == -1 || pipe2(err, O_CLOEXEC) == -1) {
		ADD_FAILURE() << "pipe: " << strerror(errno);
		return r;
	}
	if (stdin_fd == -1)
		stdin_fd = in[0];
	size_t off = 0;
	// Input that fits the pipe is all there before the program starts, as
	// from "printf ... |", so that which reader takes which line is fixed.
	if (in[1] != -1 && input.size() <= 65536 &&
	    write(in[1], input.data(), input.size()) == (ssize_t)input.size()) {
		// Closing the write end lets the program see end of input after the last byte. Input above
		// 65536 bytes is not written here but by feed in the loop below, once the program reads.
		off = input.size();
		close(in[1]);
		in[1] = -1;
	}
	if ((pid = fork()) == -1) {
		ADD_FAILURE() << "fork: " << strerror(errno);
		return r;
	}
	if (pid == 0) {
		// A session of its own: no controlling terminal, as from cron.
		setsid();
		// The copies made by dup2 do not inherit close-on-exec, so they survive the execve.
		if (dup2(stdin_fd, STDIN_FILENO) == -1 || dup2(out[1], STDOUT_FILENO) == -1 ||
		    dup2(err[1], STDERR_FILENO) == -1)
			_exit(126);
		close_range(3, ~0U, 0);
		// Comes after close_range, which would otherwise close the stray descriptors that the
		// launch state asks for.
		launch_apply(launch);
		execve(av[0], av.data(), ev.data());
		_exit(127);
	}
	// The parent gives up the child's ends; while it held a write end of out or err, that pipe
	// would never reach its end. A stdin_fd passed in by the caller is closed here too.
	close(stdin_fd);
	close(out[1]);
	close(err[1]);
	for (int fd : { in[1], out[0], err[0] })
		if (fd != -1)
			fcntl(fd, F_SETFL, O_NONBLOCK);

	int status = 0;
	bool reaped = false;
	int64_t deadline = mono_ms() + bound_ms(timeout_ms), grace = deadline;

	if (in[1] != -1 && input.empty()) {
		close(in[1]);
		in[1] = -1;
	}
	// Ends when both outputs are at their end and the child is reaped. Closed descriptors are set
	// to -1, which poll skips.
	while (out[0] != -1 || err[0] != -1 || !reaped) {
		struct pollfd p[3] = { { in[1], POLLOUT, 0 }, { out[0], POLLIN, 0 },
		    { err[0], POLLIN, 0 } };

		// The short timeout keeps the checks on the child and the clock going even when no pipe
		// stirs.
		poll(p, 3, 10);
		if (in[1] != -1 && p[0].revents && feed(in[1], input, off)) {
			close(in[1]);
			in[1] = -1;
		}
		if (out[0] != -1 && p[1].revents && !drain(out[0], r.out)) {
			close(out[0]);
			out[0] = -1;
		}
		if (err[0] != -1 && p[2].revents && !drain(err[0], r.err)) {
			close(err[0]);
			err[0] = -1;
		}
		if (!reaped && waitpid(pid, &status, WNOHANG) == pid) {
			reaped = true;
			// A process the child left behind may hold the pipes open. It gets up to one more
			// second, stretched under emulation, but never beyond the deadline.
			grace = std::min(deadline, mono_ms() + bound_ms(1000));
		}
		if (reaped && mono_ms() >= grace)
			break;
		if (!reaped && mono_ms() >= deadline) {
			// setsid made the child a group leader, so this also reaches what it started within
			// its group. The second kill covers a child that has not got as far as setsid.
			kill(-pid, SIGKILL);
			kill(pid, SIGKILL);
			while (waitpid(pid, &status, 0) == -1 && errno == EINTR) {
				// wait again
			}
			status = -1;
			break;
		}
	}
	for (int fd : { in[1], out[0], err[0] })
		if (fd != -1)
			close(fd);
	// A timeout and death by a signal both give -1; the output gathered until then is kept in
	// either case.
	r.status = status != -1 && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
	return r;
}

PipedRun world_run_piped(World &w, StdinKind kind, const std::string &input,
    const std::vector<std::string> &argv, const LaunchState &launch,
    int timeout_ms)
{
	std::vector<std::string> av = argv;
	int fd = -1;

	world_serve(w);
	// An assertion cannot return a value from here, so the failure is looked up instead.
	if (::testing::Test::HasFatalFailure())
		return PipedRun();
	if (av.empty())
		av.push_back(world_menu_bin(w));
	if (kind == STDIN_FILE) {
		std::string path = w.dir + "/stdin";

		write_file(path, input);
		fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
	} else if (kind == STDIN_DEVNULL) {
		fd = open("/dev/null", O_RDONLY | O_CLOEXEC);
	} else if (kind == STDIN_WRITE_ONLY) {
		fd = open("/dev/null", O_WRONLY | O_CLOEXEC);
	} else if (kind == STDIN_DIRECTORY) {
		fd = open(w.dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
	}
	// Must stop here, because run_piped takes -1 to mean that it should make a pipe.
	if (kind != STDIN_PIPE && fd == -1) {
		ADD_FAILURE() << "standard input: " << strerror(errno);
		return PipedRun();
	}
	PipedRun run = run_piped(av, world_env(w), fd, input, launch, timeout_ms);
	// Waits for consoles the menu left behind, so that the command record is read only after they
	// have had time to send.
	world_settle(w);
	return run;
}

size_t stdio_first_read(StdinKind kind, const std::string &dir)
{
	// More than any stream buffer, and less than a pipe holds.
	const std::string lines((size_t)4 * BUFSIZ, '\n');
	const std::string path = dir + "/stdio-probe";
	int fds[2];
	FILE *f = nullptr;

	if (kind == STDIN_FILE) {
		write_file(path, lines);
		f = fopen(path.c_str(), "re");
		// The open stream keeps the file readable after its name is gone.
		unlink(path.c_str());
	} else if (pipe2(fds, O_CLOEXEC) == 0) {
		if (write(fds[1], lines.data(), lines.size()) == (ssize_t)lines.size())
			f = fdopen(fds[0], "r");
		if (f == nullptr)
			close(fds[0]);
		// With the writer closed, counting the rest below stops at end of file instead of
		// blocking.
		close(fds[1]);
	}
	if (f == nullptr) {
		ADD_FAILURE() << "stdio probe: " << strerror(errno);
		return 0;
	}
	// Past what the stream took in: the file's offset, or the pipe's rest.
	size_t taken = 0;
	// One fgetc makes the stream fill its buffer, and how far that fill went is what gets
	// measured.
	if (fgetc(f) != '\n') {
		// nothing taken in
	} else if (kind == STDIN_FILE) {
		off_t at = lseek(fileno(f), 0, SEEK_CUR);

		taken = at > 0 ? (size_t)at : 0;
	} else {
		size_t rest = 0;
		char buf[4096];
		ssize_t n;

		// Reads past the stream, straight from the descriptor, to count what it left. If 32768
		// bytes were written and 28672 remain, the stream took 4096.
		while ((n = read(fileno(f), buf, sizeof(buf))) > 0)
			rest += (size_t)n;
		taken = lines.size() - rest;
	}
	fclose(f);
	if (taken == 0 || taken >= lines.size()) {
		ADD_FAILURE() << "stdio probe: the stream took in " << taken << " bytes";
		return 0;
	}
	return taken;
}

static std::string hex_of(const std::string &text)
{
	static const char digits[] = "0123456789abcdef";
	std::string hex;

	// Unsigned, so that a byte above 127 gives a valid index: 0xe9 becomes "e9".
	for (unsigned char c : text) {
		hex += digits[c >> 4];
		hex += digits[c & 15];
	}
	return hex;
}

// Replaces the device names through as many console commands as their hex needs. A 250-byte name
// is 500 digits, sent as one word of 400 and a "+" word of 100; an empty name is sent as "-",
// since an empty word would vanish between blanks.
void world_set_names(World &w, const std::vector<std::string> &names)
{
	std::vector<std::string> words, commands = { "tarv test names" };
	int in_command = 0;

	ASSERT_NO_FATAL_FAILURE(world_serve(w));
	// A name longer than one text holds goes on in "+HEX" words.
	for (const std::string &name : names) {
		std::string hex = hex_of(name);

		if (hex.empty())
			words.push_back("-");
		for (size_t at = 0; at < hex.size(); at += NAME_CHUNK)
			words.push_back((at ? "+" : "") + hex.substr(at, NAME_CHUNK));
	}
	for (const std::string &word : words) {
		// The 1 is the blank before the word. The word moves whole to a new command if either
		// limit would be passed.
		if (commands.back().size() + 1 + word.size() > CONSOLE_TEXT_MAX ||
		    in_command == WORDS_PER_COMMAND) {
			commands.push_back("tarv test names-add");
			in_command = 0;
		}
		commands.back() += " " + word;
		in_command++;
	}
	for (const std::string &command : commands) {
		std::string said;

		if (w.backend == BACKEND_ASTERISK) {
			said = real_server->rx(command);
		} else {
			PipedRun r = run_piped({ TARV_SIM_BIN, "-rx", command },
			    { "TARV_SIM_STATE=" + w.dir + "/state" },
			    open("/dev/null", O_RDONLY | O_CLOEXEC), "", LaunchState(), 10000);

			said = r.out + r.err + (r.status == 0 ? "" : "exit status " +
			    std::to_string(r.status));
		}
		// Success is silence. For the simulator a nonzero exit status is added to the text, so it
		// fails the same comparison.
		ASSERT_EQ(said, "") << command;
	}
}

void world_stop_server(World &w)
{
	if (w.backend == BACKEND_ASTERISK)
		real_server->halt(w.server);
	else
		sim_server_state(w, "down");
}

std::string world_socket(const World &w)
{
	return w.backend == BACKEND_ASTERISK ? real_server->socket_path :
	    "/var/run/asterisk/asterisk.ctl";
}

std::string world_menu_bin(const World &w)
{
	return w.backend == BACKEND_ASTERISK ? TARV_MENU_RELEASE_BIN : TARV_MENU_SIM_BIN;
}

std::string world_server_bin(const World &w)
{
	return w.backend == BACKEND_ASTERISK ? "/usr/sbin/asterisk" : TARV_SIM_BIN;
}

std::string world_menu_copy(World &w)
{
	std::string from = world_menu_bin(w);
	std::string to = w.dir + "/" + from.substr(from.rfind('/') + 1);

	// mkdtemp makes the folder for its owner alone; another user, such as the operator in
	// start_warned, could not reach the copy without this.
	EXPECT_EQ(chmod(w.dir.c_str(), 0755), 0) << w.dir;
	write_file(to, read_file(from));
	EXPECT_EQ(chmod(to.c_str(), 0755), 0) << to;
	return to;
}

// A file that cannot be opened reads as an empty string, so a log not yet written gives an empty
// list of commands.
std::string read_file(const std::string &path)
{
	std::ifstream f(path, std::ios::binary);
	std::stringstream ss;

	ss << f.rdbuf();
	return ss.str();
}

// One record line per command: each word in hex, "-" for an empty one.
static std::vector<std::vector<std::string>> decode_words(const std::string &text)
{
	std::vector<std::vector<std::string>> commands;
	std::istringstream lines(text);
	std::string line;

	auto digit = [](char c) {
		return c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
	};
	// The line "74617276 - 31" gives the words "tarv", "" and "1". An empty line, an odd digit
	// count or a character other than 0-9 and a-f spoils the whole record, which then stands in
	// the list as one "BAD RECORD" entry, so a comparison fails visibly.
	while (std::getline(lines, line)) {
		std::vector<std::string> words;
		std::istringstream split(line);
		std::string hex;
		bool good = !line.empty();

		while (good && std::getline(split, hex, ' ')) {
			std::string word;

			good = hex == "-" || (!hex.empty() && hex.size() % 2 == 0);
			for (size_t i = 0; good && hex != "-" && i < hex.size(); i += 2) {
				int hi = digit(hex[i]), lo = digit(hex[i + 1]);

				good = hi >= 0 && lo >= 0;
				word += (char)(hi * 16 + lo);
			}
			words.push_back(word);
		}
		commands.push_back(good ? words : std::vector<std::string>{ "BAD RECORD: " + line });
	}
	return commands;
}

std::vector<std::vector<std::string>> world_words(const World &w)
{
	if (w.backend == BACKEND_ASTERISK)
		return decode_words(real_server->rx("tarv test words"));
	return decode_words(read_file(w.dir + "/log.words"));
}

void world_settle(const World &w)
{
	// A console cut by the menu's end sends its command within
	// milliseconds; one that is silent on purpose is not waited out.
	env_holders_gone(world_mark(w), 1000);
}

std::vector<std::string> world_commands(const World &w)
{
	if (w.backend == BACKEND_ASTERISK) {
		// The module's record: the words each handler got, joined by blanks.
		std::vector<std::string> commands;

		// Joining loses the word boundaries; a test of quoting needs world_words instead.
		for (const auto &words : world_words(w)) {
			std::string text;

			for (size_t i = 0; i < words.size(); i++)
				text += (i ? " " : "") + words[i];
			commands.push_back(text);
		}
		return commands;
	}

	std::istringstream log(read_file(w.dir + "/log"));
	std::vector<std::string> commands;
	const std::string head = "[asterisk] [-rx] [";
	std::string line;

	while (std::getline(log, line)) {
		// Accepts exactly one argument after -rx: "[asterisk] [-rx] [tarv active]" gives "tarv
		// active". A further "] [" means more arguments, and such a line is reported rather than
		// dropped.
		if (line.compare(0, head.size(), head) == 0 && line.back() == ']' &&
		    line.find("] [", head.size()) == std::string::npos)
			commands.push_back(line.substr(head.size(),
			    line.size() - head.size() - 1));
		else
			commands.push_back("BAD ARGV: " + line);
	}
	return commands;
}

std::string world_stderr(const World &w)
{
	return read_file(w.dir + "/stderr");
}

std::string menu_screen(const std::string &active, bool rx, bool ctcss,
    bool tone)
{
	return "\n" + active_line(active) + "\n" + menu_lines(rx, ctcss, tone) +
	    "\n" + MENU_PROMPT;
}

// Unlike menu_screen it has no line on the active device, and it shows every item as applying.
std::string cut_pass(bool tone)
{
	return "\n" + menu_lines(true, true, tone) + "\n" + MENU_PROMPT;
}

std::string unable_to_connect(const World &w)
{
	return "Unable to connect to remote asterisk (does " + world_socket(w) +
	    " exist?)";
}

// For "tarv tune menu-support 0" the help part is "tarv tune". With fewer than two blanks the
// search finds nothing and substr keeps the whole command.
std::string no_such_command(const std::string &command)
{
	// The console's help names the first two words here.
	size_t second = command.find(' ', command.find(' ') + 1);

	return "No such command '" + command + "' (type 'core show help " +
	    command.substr(0, second) + "' for other possible commands)";
}

std::string selection_screen(const std::string &active,
    const std::vector<std::string> &names)
{
	return "\n" + active_line(active) + "\n" + selection_lines(names);
}

const std::string &sample_menu()
{
	static const std::string menu = menu_screen("radio1", true, true, false);

	return menu;
}

void WorldTest::renew()
{
	// The terminal is closed before the folder its program uses is removed. The fresh World is not
	// served yet and has lost the test's settings.
	pty_close(pty);
	pty = PtySession();
	world_remove(world);
	world = World();
	world.backend = backend();
	ASSERT_TRUE(world_init(world));
}

void WorldTest::start_warned()
{
	std::string why;

	if (backend() == BACKEND_SIM) {
		world.extra_env.push_back("TARV_SIM_WARNING=" + NO_CONFIG);
		start();
		return;
	}
	// Served first, as the configuration to hide belongs to a prepared server. The world_serve
	// inside start then does nothing.
	ASSERT_NO_FATAL_FAILURE(world_serve(world));
	ASSERT_TRUE(real_server->hide_console_config(why)) << why;
	start(real_server->as_operator(world_menu_copy(world)));
}

std::string warned(const std::string &screen)
{
	// Moves the screen's leading newline ahead of the warning, so the screen must begin with one
	// and not be empty.
	return "\n" + NO_CONFIG + "\n" + screen.substr(1);
}

int WorldTest::exit_status(int timeout_ms)
{
	int status = pty_wait_exit(pty, timeout_ms);

	// While the menu still runs it carries the world's mark itself, so waiting for the mark to go
	// would only use up the time.
	if (pty.pid == -1)
		world_settle(world);
	return status;
}

void WorldTest::leave()
{
	send("0\n");
	EXPECT_EQ(exit_status(), 0);
}

void WorldTest::cut_level_display(const std::string &cut, int level)
{
	// Waits for the display to begin, so that the cut reaches a running command and not the prompt
	// before it.
	ASSERT_TRUE(pty_expect(pty, "Rx level: ["));
	send(cut);
	ASSERT_TRUE(pty_expect(pty, "Current Rx voice level of [radio1]: " +
	    std::to_string(level) + "\n" + RX_VOICE_PROMPT));
}

std::string backend_name(const ::testing::TestParamInfo<Backend> &info)
{
	return info.param == BACKEND_ASTERISK ? "asterisk" : "sim";
}

void WorldTest::SetUp()
{
	world.backend = backend();
	if (world.backend == BACKEND_ASTERISK) {
		// Only the tier's build has this backend: asked for, it runs or fails.
		if (real_server == nullptr)
			FAIL() << "this test program has no real server";
		std::string why = real_server->refused();

		if (!why.empty())
			FAIL() << why;
	}
	ASSERT_TRUE(world_init(world));
}

void WorldTest::TearDown()
{
	// The daemon log is read after the menu is gone but before world_remove releases the server
	// and deletes the folder. SetUp may have failed early, hence the test for a null server.
	pty_close(pty);
	if (world.backend == BACKEND_ASTERISK && real_server != nullptr &&
	    HasFailure())
		std::cerr << "daemon log:\n" <<
		    real_server->daemon_log(world.server);
	world_remove(world);
}

void WorldTest::start(const std::vector<std::string> &argv,
    const LaunchState &launch)
{
	std::vector<std::string> av = argv;

	ASSERT_NO_FATAL_FAILURE(world_serve(world));
	if (av.empty())
		av.push_back(world_menu_bin(world));
	// Standard error goes to the file that world_stderr reads, apart from the screen.
	ASSERT_TRUE(pty_start(pty, av, world_env(world), world.dir + "/stderr",
	    launch));
}

void WorldTest::next(const std::string &text, int timeout_ms)
{
	// Kept because pty_next_is moves the cursor. On a mismatch the message shows up to 200 bytes
	// beyond the expected length, so that surplus output is visible.
	size_t at = pty.cursor;

	if (!pty_next_is(pty, text, timeout_ms))
		FAIL() << "screen differs at offset " << at << "\nexpected:\n" << text
		       << "\nactual:\n" << pty.screen.substr(at, text.size() + 200);
}
