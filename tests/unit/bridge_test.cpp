// The bridge over real pipes and real children: the reply reader, the
// launcher's argument vector and descriptors, the reaper, and the judge
// of the console's own complaints.
#include "bridge/bridge.h"
#include "bridge/cli_commands.h"
#include "bridge/cli_launch.h"
#include "bridge/cli_reply.h"
#include "bridge/clock.h"
#include "bridge/console.h"
#include "bridge/operator_input.h"
#include "../support/proc_watch.h"
#include "../support/texts.h"
#include "../support/timing.h"
#include "../support/world.h"

#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>

// A non-blocking pipe holding bytes, its writer closed: what a command leaves.
static int pipe_with(const std::string &bytes)
{
	int fds[2];

	if (pipe(fds) == -1)
		return -1;
	if (write(fds[1], bytes.data(), bytes.size()) != (ssize_t)bytes.size())
		return -1;
	close(fds[1]);
	fcntl(fds[0], F_SETFL, O_NONBLOCK);
	return fds[0];
}

static std::string read_rest(int fd)
{
	std::string rest;
	char c;

	while (read(fd, &c, 1) == 1)
		rest += c;
	return rest;
}

// Runs body in a forked child that holds only 0, 1, 2 and the pipe its
// answer goes back by; returns that answer, or "" when the child died first.
static std::string in_clean_child(std::string (*body)())
{
	int fds[2];
	std::string got;
	char buf[512];
	ssize_t n;

	if (pipe2(fds, O_CLOEXEC) == -1)
		return "(no pipe)";
	fflush(stdout);
	fflush(stderr);
	pid_t pid = fork();
	if (pid == 0) {
		int out = fcntl(fds[1], F_DUPFD_CLOEXEC, 2000);

		close_range(3, (unsigned)out - 1, 0);
		close_range((unsigned)out + 1, ~0U, 0);
		std::string answer = body();
		if (write(out, answer.data(), answer.size()) == -1)
			_exit(1);
		_exit(0);
	}
	close(fds[1]);
	while ((n = read(fds[0], buf, sizeof(buf))) > 0 || (n == -1 && errno == EINTR))
		if (n > 0)
			got.append(buf, (size_t)n);
	close(fds[0]);
	waitpid(pid, nullptr, 0);	// or the reaper of a fixture has it
	return got;
}

// Room for descriptors past FD_SETSIZE; false when the hard limit forbids.
static bool room_past_fd_setsize()
{
	struct rlimit rl;

	if (getrlimit(RLIMIT_NOFILE, &rl) != 0 || rl.rlim_max < FD_SETSIZE + 8)
		return false;
	if (rl.rlim_cur < FD_SETSIZE + 8) {
		rl.rlim_cur = FD_SETSIZE + 8;
		return setrlimit(RLIMIT_NOFILE, &rl) == 0;
	}
	return true;
}

// Reads of 8-byte lines from standard input holding bytes, in a child of its
// own (end of input stays seen), one for each of readers: 'p' a prompt's,
// 'c' a showing's cut; "STATUS:TEXT" for each. When late, the bytes come
// 100 ms after the first read began, on a non-blocking pipe. When a file
// is named, standard input is that file, holding bytes, instead of a pipe.
static std::string operator_lines(const std::string &bytes, bool late,
    const std::string &readers = "pp", const std::string &file = "")
{
	static const char *const names[] = { "READ", "NO_INPUT", "UNENDED", "TOO_LONG",
	    "HAS_NUL" };
	int in[2], out[2];
	std::string got;
	char buf[4096];
	ssize_t n;

	if (pipe(in) == -1 || pipe(out) == -1)
		return "(no pipe)";
	if (!file.empty()) {
		std::ofstream f(file, std::ios::binary | std::ios::trunc);

		if (!(f << bytes) || !f.flush())
			return "(no file)";
		close(in[0]);
		if ((in[0] = open(file.c_str(), O_RDONLY)) == -1)
			return "(no file)";
	}
	pid_t pid = fork();
	if (pid == 0) {
		std::string answer;

		dup2(in[0], STDIN_FILENO);
		close(in[0]);
		close(in[1]);
		if (late)
			fcntl(STDIN_FILENO, F_SETFL, O_NONBLOCK);
		for (size_t i = 0; i < readers.size(); i++) {
			char line[8];
			int status = readers[i] == 'c' ? read_cutting_line(line,
			    sizeof(line)) : read_operator_line(line, sizeof(line));

			answer += std::string(i ? "|" : "") + names[status] + ":" + line;
		}
		if (write(out[1], answer.data(), answer.size()) == -1)
			_exit(1);
		_exit(0);
	}
	close(in[0]);
	close(out[1]);
	if (late)
		usleep(100000);
	if (file.empty() &&
	    write(in[1], bytes.data(), bytes.size()) != (ssize_t)bytes.size())
		got = "(short write)";
	close(in[1]);
	while ((n = read(out[0], buf, sizeof(buf))) > 0)
		got.append(buf, (size_t)n);
	close(out[0]);
	waitpid(pid, nullptr, 0);
	return got;
}

TEST(ReadOperatorLine, EachLineWholeAndOnceWhateverItHolds)
{
	struct Case {
		std::string bytes;
		bool late;
		std::string reads;
	} const cases[] = {
		{ "5\n8\n0\n", false, "READ:5\n|READ:8\n" },
		{ "123456\nW\n", false, "READ:123456\n|READ:W\n" },
		// a line whose line feed does not fit goes whole, and only it
		{ "1234567\nW\n", false, "TOO_LONG:1234567|READ:W\n" },
		{ std::string(1000, 'x') + "\nW\n", false, "TOO_LONG:xxxxxxx|READ:W\n" },
		{ std::string("25\0jk\nW\n", 8), false, "HAS_NUL:25|READ:W\n" },
		{ std::string("\0\nW\n", 4), false, "HAS_NUL:|READ:W\n" },
		// no line feed before the end: no line, whatever it held; the
		// end stays seen
		{ "Wz", false, "UNENDED:Wz|NO_INPUT:" },
		{ std::string(20, 'x'), false, "UNENDED:xxxxxxx|NO_INPUT:" },
		{ "", false, "NO_INPUT:|NO_INPUT:" },
		{ "5\n", true, "READ:5\n|NO_INPUT:" },
		// a line past what one read takes in is read on, whole
		{ std::string(BUFSIZ + 100, 'x') + "\nW\n", false, "TOO_LONG:xxxxxxx|READ:W\n" },
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.bytes.substr(0, 12));
		EXPECT_EQ(operator_lines(c.bytes, c.late), c.reads);
	}
}

// A prompt's read takes in all the pipe holds, as the C library's stream
// does; the cut of a showing reads the descriptor alone, a line at a time,
// and meets its end where the prompts still have lines; that end is not
// remembered, a prompt's is.
TEST(ReadOperatorLine, APromptTakesInWhatOneReadGivesAndACutNeverSeesIt)
{
	struct Case {
		std::string readers, reads;
	} const cases[] = {
		{ "cpp", "READ:5\n|READ:8\n|READ:0\n" },
		{ "ccc", "READ:5\n|READ:8\n|READ:0\n" },
		{ "pcpp", "READ:5\n|NO_INPUT:|READ:8\n|READ:0\n" },
		{ "pppcp", "READ:5\n|READ:8\n|READ:0\n|NO_INPUT:|NO_INPUT:" },
		{ "cccpc", "READ:5\n|READ:8\n|READ:0\n|NO_INPUT:|NO_INPUT:" },
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.readers);
		EXPECT_EQ(operator_lines("5\n8\n0\n", false, c.readers), c.reads);
	}
}

// A prompt's read takes in as much as the C library's stream would from
// that input, a pipe or a file, and not a byte more: "5" ends it, and the
// cut finds "6" on the descriptor.
TEST(ReadOperatorLine, APromptTakesInWhatTheStreamWouldTakeIn)
{
	char dir[] = "/tmp/tarv-input-XXXXXX";

	ASSERT_NE(mkdtemp(dir), nullptr);
	const std::string file = std::string(dir) + "/stdin";
	for (StdinKind kind : { STDIN_PIPE, STDIN_FILE }) {
		SCOPED_TRACE(kind == STDIN_FILE ? "a file" : "a pipe");
		size_t size = stdio_first_read(kind, dir);
		ASSERT_GT(size, 3u);
		std::string bytes = std::string(size - 3, 'x') + "\n5\n6\n";

		EXPECT_EQ(operator_lines(bytes, false, "pcp",
		    kind == STDIN_FILE ? file : ""),
		    "TOO_LONG:xxxxxxx|READ:6\n|READ:5\n");
	}
	unlink(file.c_str());
	rmdir(dir);
}

// The console's parser gives each name back as one word: quoted where a
// blank, tab, quote or backslash or emptiness needs it, plain otherwise.
TEST(FormatActiveCommand, QuotesOnlyWhereNeededAndNeverCuts)
{
	const size_t head = ACTIVE.size() + 1;	// the command and its blank
	const std::string fits_plain(CLI_TEXT_MAX - head, 'n');
	const std::string fits_quoted = "a " + std::string(CLI_TEXT_MAX - head - 4, 'q');
	struct Case {
		std::string name;
		int result;
		std::string text;
	} const cases[] = {
		{ "radio1", 0, ACTIVE + " radio1" },
		{ "", 0, ACTIVE + " \"\"" },
		{ "radio one", 0, ACTIVE + " \"radio one\"" },
		{ " radio1", 0, ACTIVE + " \" radio1\"" },
		{ "a\tb", 0, ACTIVE + " \"a\tb\"" },
		{ "a\"b c\"d", 0, ACTIVE + " \"a\\\"b c\\\"d\"" },
		{ "a\\b", 0, ACTIVE + " \"a\\\\b\"" },
		{ "r\x1b[2J", 0, ACTIVE + " r\x1b[2J" },
		{ fits_plain, 0, ACTIVE + " " + fits_plain },
		{ fits_plain + "n", -1, "" },
		{ fits_quoted, 0, ACTIVE + " \"" + fits_quoted + "\"" },
		{ fits_quoted + "q", -1, "" },
		{ std::string(250, '"'), -1, "" },
	};
	for (const auto &c : cases) {
		char buf[CLI_TEXT_SIZE];

		SCOPED_TRACE(c.name.substr(0, 12));
		ASSERT_EQ(format_active_command(buf, c.name.c_str()), c.result);
		if (c.result == 0) {
			EXPECT_EQ(std::string(buf), c.text);
		}
	}
}

TEST(ReadReplyLine, CountsCutsAndLeavesTheRestUnread)
{
	struct Case {
		std::string bytes;
		int count;
		LineEnd end;
		char past;	// with LINE_END_CUT: the byte after the limit
		std::string text, rest;
	} const cases[] = {
		{ "1,0,0\n", 5, LINE_END_FEED, 0, "1,0,0", "" },
		{ "1,0,0\nmore\n", 5, LINE_END_FEED, 0, "1,0,0", "more\n" },
		{ "\n1,0,0\n", 0, LINE_END_FEED, 0, "", "1,0,0\n" },
		{ "", 0, LINE_END_OUTPUT, 0, "", "" },
		{ "no line feed", 12, LINE_END_OUTPUT, 0, "no line feed", "" },
		// telling a cut line takes one byte more
		{ std::string(300, 'r') + "\n", 255, LINE_END_CUT, 'r',
		    std::string(255, 'r'), std::string(44, 'r') + "\n" },
		{ std::string(255, 's') + "\n", 255, LINE_END_FEED, 0,
		    std::string(255, 's'), "" },
		{ std::string(255, 's'), 255, LINE_END_OUTPUT, 0, std::string(255, 's'), "" },
		// a CR LF just past the limit ends the line, and says its CR is
		// taken; a comma there is the byte past; a CR that no line feed
		// follows is a cut
		{ std::string(255, 's') + "\r\nmore\n", 255, LINE_END_CR_LF, 0,
		    std::string(255, 's'), "more\n" },
		{ std::string(254, 's') + "\r\nmore\n", 255, LINE_END_FEED, 0,
		    std::string(254, 's') + "\r", "more\n" },
		{ std::string(255, 's') + ",t\n", 255, LINE_END_CUT, ',',
		    std::string(255, 's'), "t\n" },
		{ std::string(255, 's') + "\r,\n", 255, LINE_END_CUT, '\r',
		    std::string(255, 's'), "\n" },
		{ std::string(255, 's') + "\r", 255, LINE_END_CUT, '\r',
		    std::string(255, 's'), "" },
		{ std::string("\0abc\n", 5), 4, LINE_END_FEED, 0, std::string("\0abc", 4), "" },
	};
	for (const auto &c : cases) {
		char buf[REPLY_BUF_SIZE];
		int fd = pipe_with(c.bytes);

		SCOPED_TRACE(c.bytes.substr(0, 20));
		ASSERT_GE(fd, 0);
		memset(buf, 'Z', sizeof(buf));
		LineEnd end = LINE_END_FEED;
		char past = 0;
		ASSERT_EQ(read_reply_line_ended(fd, buf, &end, &past), c.count);
		EXPECT_EQ(end, c.end);
		EXPECT_EQ(past, c.past);
		EXPECT_EQ(std::string(buf, (size_t)c.count), c.text);
		EXPECT_EQ(buf[c.count], '\0');
		EXPECT_EQ(read_rest(fd), c.rest);
		close(fd);
	}
}

TEST(ReadReplyLine, TellsHowEachLineEnded)
{
	const std::string full(REPLY_MAX, 'x');
	const struct {
		std::string bytes;
		int count;
		LineEnd end;
	} cases[] = {
		{ "abc\nrest\n", 3, LINE_END_FEED }, { "abc", 3, LINE_END_OUTPUT },
		{ "\nrest\n", 0, LINE_END_FEED }, { "", 0, LINE_END_OUTPUT },
		{ full + "\n", REPLY_MAX, LINE_END_FEED }, { full, REPLY_MAX, LINE_END_OUTPUT },
		{ full + "y\n", REPLY_MAX, LINE_END_CUT },
		{ full + "\r\nrest\n", REPLY_MAX, LINE_END_CR_LF },
		{ full + "\r", REPLY_MAX, LINE_END_CUT },
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.bytes.size());
		int fd = pipe_with(c.bytes);
		char buf[REPLY_BUF_SIZE];
		LineEnd end = LINE_END_CUT;
		char past = 0;

		ASSERT_GE(fd, 0);
		EXPECT_EQ(read_reply_line_ended(fd, buf, &end, &past), c.count);
		EXPECT_EQ(end, c.end);
		close(fd);
	}
}

TEST(ClassifyServerAnswer, TheConsolesOwnComplaintsByTheirStart)
{
	struct Case {
		const char *reply;
		enum ServerAnswer answer;
	} const cases[] = {
		{ "Unable to connect to remote asterisk (does /var/run/asterisk/asterisk.ctl exist?)",
		    ANSWER_NOT_CONNECTED },
		{ "No such command 'tarv tune menu-support 1' (type 'core show help tarv tune' "
		  "for other possible commands)", ANSWER_NO_COMMAND },
		{ "Unable to connect to remote", ANSWER_OTHER },
		{ "No such command", ANSWER_OTHER },
		{ "radio1,No such command 'x'", ANSWER_OTHER },
		{ " Unable to connect to remote asterisk", ANSWER_OTHER },
		{ "", ANSWER_OTHER },
	};
	for (const auto &c : cases)
		EXPECT_EQ(classify_server_answer(c.reply), c.answer) << c.reply;
}

TEST(ReadReplyLine, WaitsAcrossPausesInTheOutput)
{
	int fds[2];
	char buf[REPLY_BUF_SIZE];

	ASSERT_EQ(pipe(fds), 0);
	fcntl(fds[0], F_SETFL, O_NONBLOCK);
	pid_t pid = fork();
	ASSERT_NE(pid, -1);
	if (pid == 0) {
		close(fds[0]);
		(void)!write(fds[1], "12", 2);
		usleep(250000);		// longer than one poll interval
		(void)!write(fds[1], "3\n", 2);
		_exit(0);
	}
	close(fds[1]);
	EXPECT_EQ(read_reply_line(fds[0], buf), 3);
	EXPECT_STREQ(buf, "123");
	close(fds[0]);
	waitpid(pid, nullptr, 0);
}

TEST(ReadReplyLine, ADescriptorBeyondTheSelectSetIsAFailedWait)
{
	char buf[REPLY_BUF_SIZE];
	int fd = pipe_with("1,0,0\n");

	ASSERT_GE(fd, 0);
	if (!room_past_fd_setsize())
		GTEST_SKIP() << "descriptor limit too low to test";
	int high = fcntl(fd, F_DUPFD, FD_SETSIZE + 2);
	ASSERT_GE(high, FD_SETSIZE);
	// A failure, never taken for an empty reply.
	EXPECT_EQ(read_reply_line(high, buf), -1);
	close(high);
	close(fd);
}

// Every number below FD_SETSIZE taken, so the relay's pipe lands past the
// set: its wait fails at once, where FD_SET would write beyond the set (and
// a fortified build aborts).
static std::string relay_past_fd_setsize()
{
	int quiet[2], taken;

	if (!room_past_fd_setsize() || pipe(quiet) == -1 ||
	    dup2(quiet[0], STDIN_FILENO) == -1)
		return "(no room)";
	while ((taken = dup(quiet[1])) != -1 && taken < FD_SETSIZE) {
		// hold every number below the set's size
	}
	if (taken != -1)
		close(taken);
	setenv("TARV_SIM_FAULTS", (ACTIVE + "=silent").c_str(), 1);
	setenv("TARV_SIM_LIFETIME", "1", 1);
	int result = relay_cli_command(ACTIVE.c_str());
	int err = errno;
	return "result " + std::to_string(result) + ", " + strerror(err);
}

TEST(RelayCliCommand, APipePastTheSelectSetIsAFailedWait)
{
	EXPECT_EQ(in_clean_child(relay_past_fd_setsize),
	    "result -1, Bad file descriptor");
}

// The reaper's last wait fails with ECHILD; the interrupted code must not
// see that. Called directly, with one ended child to collect.
static std::string reaper_keeps_errno()
{
	siginfo_t info;

	signal(SIGCHLD, SIG_DFL);
	pid_t child = fork();
	if (child == 0)
		_exit(0);
	// Ended, and left for the reaper to collect.
	if (waitid(P_PID, (id_t)child, &info, WEXITED | WNOWAIT) == -1)
		return "(waitid failed)";
	errno = EDOM;
	reap_children(SIGCHLD);
	int err = errno;
	bool collected = waitpid(child, nullptr, WNOHANG) == -1;

	return std::string(err == EDOM ? "errno kept" : strerror(err)) +
	    (collected ? ", child collected" : "");
}

TEST(ReapChildren, CollectsEndedChildrenAndKeepsErrno)
{
	EXPECT_EQ(in_clean_child(reaper_keeps_errno), "errno kept, child collected");
}

// Runs one command and returns its first line. A command that cannot start,
// or a wait that fails, gives instead a text in parentheses that says so:
// the test's comparison then fails with the cause, in the test's own
// process and in a clean child alike.
static std::string reply_of(const std::string &command)
{
	char buf[REPLY_BUF_SIZE];
	int fd = run_cli_command(command.c_str());

	if (fd < 0)
		return "(failed to start)";
	int n = read_reply_line(fd, buf);
	int err = errno;
	close(fd);
	if (n < 0)
		return std::string("(failed wait: ") + strerror(err) + ")";
	return std::string(buf, (size_t)n);
}

// The launcher runs the simulator, which logs what it was given.
class Launcher : public ::testing::Test {
protected:
	World world;

	void SetUp() override
	{
		ASSERT_TRUE(world_init(world));
		setenv("TARV_SIM_STATE", (world.dir + "/state").c_str(), 1);
		setenv("TARV_SIM_LOG", (world.dir + "/log").c_str(), 1);
		setenv("TARV_SIM_FAST", "1", 1);
		// Outlives the test, unless the test sets a lifetime of its own.
		setenv("TARV_SIM_LIFETIME", std::to_string(sim_lifetime_s()).c_str(), 1);
		ASSERT_EQ(install_child_reaper(), 0);
	}
	void TearDown() override
	{
		// A held console goes with its test.
		consoles_hand_over();
		signal(SIGCHLD, SIG_DFL);
		unsetenv("TARV_SIM_FAULTS");
		unsetenv("TARV_SIM_LIFETIME");
		world_remove(world);
	}
};

TEST_F(Launcher, TheCommandTextIsOneArgumentAfterAsteriskAndRx)
{
	EXPECT_EQ(reply_of(RX_VOICE + "250"),
	    "Rx voice level of [radio1] set to 250");
	EXPECT_EQ(read_file(world.dir + "/log"),
	    "[asterisk] [-rx] [" + RX_VOICE + "250]\n");
}

// What the server inherits from a menu that holds only 0, 1 and 2, as
// the simulator lists it.
static std::string inherited_descriptors()
{
	return reply_of(CONFIG);
}

TEST_F(Launcher, TheServerInheritsOnlyItsThreeStandardDescriptors)
{
	setenv("TARV_SIM_FAULTS", (CONFIG + "=fds").c_str(), 1);
	EXPECT_EQ(in_clean_child(inherited_descriptors), "0,1,2");
}

// Which of 0, 1 and 2 the next clean child closes before it runs commands.
static int closed_standard;

// With those closed the pipe and /dev/null take their numbers: what the
// server inherits, then the first line of another command.
static std::string answers_with_standard_closed()
{
	for (int fd = 0; fd <= 2; fd++)
		if (closed_standard & (1 << fd))
			close(fd);
	return inherited_descriptors() + "|" + reply_of(PRINT_PARAMS);
}

TEST_F(Launcher, AnyStandardDescriptorClosedLosesNoAnswer)
{
	setenv("TARV_SIM_FAULTS", (CONFIG + "=fds").c_str(), 1);
	for (closed_standard = 1; closed_standard <= 7; closed_standard++) {
		SCOPED_TRACE(closed_standard);
		EXPECT_EQ(in_clean_child(answers_with_standard_closed),
		    "0,1,2|Parameters of Tarv device [radio1]:");
	}
}

TEST_F(Launcher, RunningACommandHoldsOneMoreDescriptorUntilItIsClosed)
{
	int fds_before = count_open_fds();
	int fd = run_cli_command(CONFIG.c_str());

	ASSERT_GE(fd, 0);
	EXPECT_EQ(count_open_fds(), fds_before + 1);
	char buf[REPLY_BUF_SIZE];
	EXPECT_EQ(read_reply_line(fd, buf), 5);
	close(fd);
	EXPECT_EQ(count_open_fds(), fds_before);
}

TEST_F(Launcher, StdinIsTheNullDeviceAndBothOutputsShareThePipe)
{
	setenv("TARV_SIM_FAULTS", (PRINT_PARAMS + "=stdio").c_str(), 1);
	int fd = run_cli_command(PRINT_PARAMS.c_str());
	ASSERT_GE(fd, 0);
	std::string all;
	char buf[REPLY_BUF_SIZE];
	int n;
	while ((n = read_reply_line(fd, buf)) > 0)
		all += std::string(buf, (size_t)n) + "\n";
	close(fd);
	EXPECT_EQ(all, "stdin is /dev/null\nto stderr\nto stdout\n");
}

TEST_F(Launcher, AChildThatOutlivesItsPipeIsStillReaped)
{
	setenv("TARV_SIM_FAULTS", (LEVEL_DISPLAY + "=endless").c_str(), 1);
	int fd = run_cli_command(LEVEL_DISPLAY.c_str());
	ASSERT_GE(fd, 0);
	char buf[REPLY_BUF_SIZE];
	usleep(100000);
	(void)read_reply_line(fd, buf);	// some output, then give up early
	close(fd);
	// Its next write meets a broken pipe; the reaper collects it.
	EXPECT_TRUE(children_gone());
}

// Children that end at 30 ms steps: each end is a SIGCHLD during the wait.
static void end_children_soon(int n)
{
	for (int i = 1; i <= n; i++)
		if (fork() == 0) {
			usleep(30000 * i);
			_exit(0);
		}
}

TEST_F(Launcher, ChildExitsDuringTheReplyWaitChangeNothing)
{
	setenv("TARV_SIM_FAULTS", (CONFIG + "=late:1,0,0").c_str(), 1);
	end_children_soon(8);
	EXPECT_EQ(reply_of(CONFIG), "1,0,0");
	EXPECT_TRUE(children_gone());
}

TEST_F(Launcher, ChildExitsDuringTheRelayWaitChangeNothing)
{
	QuietConsole q;
	std::string out = world.dir + "/out";

	setenv("TARV_SIM_FAULTS", (PRINT_PARAMS + "=late:late output").c_str(), 1);
	ASSERT_TRUE(quiet_console_begin(q, out.c_str()));
	end_children_soon(8);
	int result = relay_cli_command(PRINT_PARAMS.c_str());
	quiet_console_end(q);
	EXPECT_EQ(result, 0);
	EXPECT_EQ(read_file(out), "late output\n");
	EXPECT_TRUE(children_gone());
}

TEST_F(Launcher, ALineOnStandardInputEndsTheRelayAndIsConsumed)
{
	QuietConsole q;
	std::string out = world.dir + "/out";

	setenv("TARV_SIM_FAULTS", (PRINT_PARAMS + "=silent").c_str(), 1);
	setenv("TARV_SIM_LIFETIME", "1", 1);
	ASSERT_TRUE(quiet_console_begin(q, out.c_str()));
	ASSERT_EQ(write(q.writer, "cut\nnext\n", 9), 9);
	int result = relay_cli_command(PRINT_PARAMS.c_str());
	char rest[16] = {};
	ssize_t n = read(STDIN_FILENO, rest, sizeof(rest) - 1);
	quiet_console_end(q);
	EXPECT_EQ(result, 0);
	EXPECT_EQ(std::string(rest, n > 0 ? (size_t)n : 0), "next\n");
	EXPECT_EQ(read_file(out), "");
	// The silent child outlives its pipe until its own end; then it is reaped.
	EXPECT_TRUE(children_gone(5000));
}

// The clock as the program reads it, set ahead by the test: the one seam,
// wrapped at link time. leap_at_read, when set, moves it on by leap_ms at
// that many reads from now, as a menu stopped for that long sees it.
static int64_t clock_ahead_ms;
static int leap_at_read;
static int64_t leap_ms;

extern "C" int64_t __real_monotonic_ms(void);

extern "C" int64_t __wrap_monotonic_ms(void)
{
	if (leap_at_read > 0 && --leap_at_read == 0)
		clock_ahead_ms += leap_ms;
	return __real_monotonic_ms() + clock_ahead_ms;
}

// A console of command started and held, its showing over, as a cut relay
// leaves it; its pid.
static pid_t start_held(const std::string &command)
{
	struct Console *console = console_new(command.c_str());

	if (start_console(console) == -1)
		return -1;
	console_hold(console, 1);
	return console->pid;
}

// With the clock past what 31 and 32 bits hold, during the wait or long
// before it, the wait for a held console still ends after its bound: not at
// once, and not when the console ends, seconds later; nor while a console
// goes on writing what may yet be a warning of its own.
TEST_F(Launcher, TheWaitForAHeldConsoleHoldsItsBoundWhateverTheClockOrTheConsole)
{
	const int64_t reads[] = { -1, (INT64_C(1) << 31) - LINGER_MS / 2,
		(INT64_C(1) << 32) - LINGER_MS / 2, INT64_C(1) << 62 };
	// Its verdict once killed: nothing, or a last line that is no warning.
	const struct {
		const char *fault;
		enum DriverHeard heard;
	} consoles[] = { { "silent", DRIVER_SILENT },
		{ "drip:Unable to access the running", DRIVER_HEARD } };
	const int64_t most = LINGER_MS + bound_ms(1500);

	setenv("TARV_SIM_LIFETIME", std::to_string(most / 1000 + 2).c_str(), 1);
	for (const auto &console : consoles) {
		for (int64_t at : reads) {
			const std::string fault = console.fault;
			SCOPED_TRACE(fault + " at " + std::to_string(at));
			struct Relayed verdict;

			std::string faults = PRINT_PARAMS;
			faults += "=" + fault;
			setenv("TARV_SIM_FAULTS", faults.c_str(), 1);
			clock_ahead_ms = at == -1 ? 0 : at - __real_monotonic_ms();
			pid_t child = start_held(PRINT_PARAMS);
			ASSERT_GT(child, 0);
			int64_t t0 = mono_ms();
			consoles_wait_before_command();
			int64_t waited = mono_ms() - t0;
			clock_ahead_ms = 0;
			EXPECT_GE(waited, LINGER_MS - 10);
			EXPECT_LT(waited, most);
			// Still held, and heard out to its end once it comes.
			EXPECT_EQ(consoles_next_settled(&verdict), 0);
			kill(child, SIGKILL);
			consoles_wait_for_watched();
			ASSERT_EQ(consoles_next_settled(&verdict), 1);
			EXPECT_EQ(verdict.heard, console.heard);
		}
	}
}

// The menu stopped (^Z) for seconds during the wait does not use it up:
// past the stop, the wait for a silent console still runs for nearly all of
// its bound, of which the stop took one step at most.
TEST_F(Launcher, AStopOfTheMenuDoesNotUseUpTheWait)
{
	setenv("TARV_SIM_FAULTS", (PRINT_PARAMS + "=silent").c_str(), 1);
	pid_t child = start_held(PRINT_PARAMS);
	ASSERT_GT(child, 0);
	leap_at_read = 2;
	leap_ms = INT64_C(10) * LINGER_MS;
	int64_t t0 = mono_ms();
	consoles_wait_before_command();
	int64_t waited = mono_ms() - t0;
	leap_at_read = 0;
	clock_ahead_ms = 0;
	kill(child, SIGKILL);
	// A step of the wait counts 200 ms at most, the stop's too.
	EXPECT_GE(waited, LINGER_MS - 200 - 10);
}

// A relay cut before its console wrote anything leaves it held; the next
// command's wait, on the program's own path, hears it out before that
// command starts, and its verdict follows.
TEST_F(Launcher, AHeldConsoleIsHeardOutBeforeTheNextCommandStarts)
{
	// The console must answer within the wait's second, which an emulated
	// one may not.
	SKIP_UNDER_EMULATION("an emulated console can take longer to start than "
	    "the wait's bound");
	QuietConsole q;
	std::string out = world.dir + "/out";
	struct Relayed relayed, verdict;
	struct QueryReply reply;

	setenv("TARV_SIM_FAULTS", (WRITE_PARAMS + "=slow:" +
	    std::to_string(bound_ms(300))).c_str(), 1);
	setenv("TARV_SIM_WARNING", NO_CONFIG.c_str(), 1);
	ASSERT_TRUE(quiet_console_begin(q, out.c_str()));
	ASSERT_EQ(write(q.writer, "\n", 1), 1);
	ASSERT_EQ(relay_to_driver(WRITE_PARAMS.c_str(), &relayed), 0);
	EXPECT_EQ(relayed.heard, DRIVER_UNKNOWN);
	EXPECT_EQ(run_cli_query(CLI_CONFIG_QUERY, &reply), QUERY_ANSWERED);
	quiet_console_end(q);
	unsetenv("TARV_SIM_WARNING");
	ASSERT_EQ(next_verdict(&verdict), 1);
	EXPECT_EQ(verdict.ticket, relayed.ticket);
	EXPECT_EQ(verdict.heard, DRIVER_HEARD);
	EXPECT_EQ(world_commands(world), (std::vector<std::string>{ WRITE_PARAMS, CONFIG }));
}
