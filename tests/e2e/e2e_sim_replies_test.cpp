// The simulator's misbehaviour through a terminal: replies no driver gives
// on its own, silent and endless commands, odd device lists.
#include "../support/texts.h"
#include "../support/world.h"

#include <algorithm>
#include <stdio.h>
#include <string>
#include <vector>

using Commands = std::vector<std::string>;

// Replies and output no driver gives on its own.
class OddRepliesTest : public SimWorldTest {};

TEST_F(OddRepliesTest, EnterCutsARelayShortAndIsConsumed)
{
	world.faults = PRINT_PARAMS + "=silent";
	start();
	EXPECT_NEXT(sample_menu());
	send("P\n");
	pty_drain(pty, 300);
	EXPECT_EQ(pty_rest(pty), "");	// still waiting on the silent command
	send("\n");
	EXPECT_NEXT(sample_menu());
	leave();
}

TEST_F(OddRepliesTest, AVeryLongLineTypedWhileOutputStreamsIsSwallowedWhole)
{
	world.faults = PRINT_PARAMS + "=endless";
	start();
	EXPECT_NEXT(sample_menu());
	send("P\n");
	ASSERT_TRUE(pty_expect(pty, "Rx level: ["));
	// Nothing of it reaches the next relay or the next prompt.
	send(std::string(300, 'y') + "\n");
	ASSERT_TRUE(pty_expect(pty, sample_menu()));
	pty_drain(pty, 300);
	EXPECT_EQ(pty_rest(pty), "");
	leave();
	EXPECT_EQ(world_commands(world), (Commands{ CONFIG, ACTIVE,
	    PRINT_PARAMS, CONFIG, ACTIVE }));
}

TEST_F(OddRepliesTest, OutputWithoutALineFeedIsCopiedUnchanged)
{
	world.faults = ACTIVE + "=nolf";
	start();
	EXPECT_NEXT("\noutput without a line feed" + menu_lines(true, true, false));
	leave();
}

// Configuration replies: accepted ones give the menu they describe,
// the others end the program with 255.
TEST_F(OddRepliesTest, ConfigurationRepliesAreJudgedAsThreeIntegers)
{
	struct Case {
		const char *fault;
		int status;	// -1: accepted, the menu shows
		bool rx, ctcss;
		std::string stderr_text;
	};
	std::string digits;
	for (int i = 0; i < 160; i++)
		digits += (char)('0' + i % 10);
	const Case cases[] = {
		{ "reply:1,1,0 extra", -1, true, true, "" },
		{ "reply: 1, 0,3", -1, true, false, "" },
		// the first line is the answer, whatever follows it
		{ "raw:1,0,0\nzzz\n", -1, true, false, "" },
		{ "reply:0,-7,+2", -1, false, true, "" },
		{ "reply:1,0", 255, false, false, config_parse_error("1,0") },
		{ "reply:1 ,0,0", 255, false, false, config_parse_error("1 ,0,0") },
		// Past an int's range a flag still counts as not 0.
		{ "reply:99999999999,0,0", -1, true, false, "" },
		{ "reply:0,4294967296,2147483648", -1, false, true, "" },
		{ "nul", 255, false, false, config_parse_error("\\x00radio1,radio2") },
		// Nothing the driver says can drive the terminal.
		{ "reply:\x1b[2J\x9b" "31m\r\tA\\B\x7f", 255, false, false,
		    config_parse_error("\\x1b[2J\\x9b" "31m\\r\\tA\\\\B\\x7f") },
		// 300 digits: the line holds 255, and 160 of them are shown.
		{ "long", 255, false, false, config_parse_error(digits.substr(0, 160) + "...") },
		{ "empty", 255, false, false, no_reply(CONFIG) },
		{ "none", 255, false, false, no_reply(CONFIG) },
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.fault);
		World w;
		ASSERT_TRUE(world_init(w));
		w.faults = CONFIG + "=" + c.fault;
		PtySession p;
		ASSERT_TRUE(pty_start(p, { TARV_MENU_SIM_BIN }, world_env(w),
		    w.dir + "/stderr"));
		if (c.status == -1) {
			EXPECT_TRUE(pty_next_is(p, menu_screen("radio1", c.rx,
			    c.ctcss, false))) << p.screen;
			pty_send(p, "0\n");
			EXPECT_EQ(pty_wait_exit(p), 0);
		} else {
			EXPECT_EQ(pty_wait_exit(p), c.status);
			EXPECT_EQ(p.screen, "");
		}
		EXPECT_EQ(world_stderr(w), c.stderr_text);
		pty_close(p);
		world_remove(w);
	}
}

TEST_F(OddRepliesTest, AnEmptyNameIsListedAndSentQuoted)
{
	world.faults = LIST + "=reply:a,,b";
	start();
	EXPECT_NEXT(sample_menu());
	send("1\n");
	EXPECT_NEXT(selection_screen("radio1", { "", "a", "b" }));
	send("1\n");
	// Quoted, the console hands the driver one empty word.
	EXPECT_NEXT("Tarv device [] not found\n");
	EXPECT_NEXT(sample_menu());
	leave();
	EXPECT_EQ(world_commands(world), (Commands{ CONFIG, ACTIVE, ACTIVE,
	    LIST, ACTIVE + " \"\"", CONFIG, ACTIVE }));
}

// A name goes whole or not at all: 200 characters fit the console's
// command; 250 quotes, each escaped, do not, and nothing is sent.
TEST_F(OddRepliesTest, ALongNameIsSentWholeOrRefused)
{
	struct Case {
		std::string name, sent, answer, error;
	} const cases[] = {
		{ std::string(200, 'n'), active_command(std::string(200, 'n')),
		    "Tarv device [" + std::string(200, 'n') + "] not found\n", "" },
		{ std::string(250, '"'), "", "", "Error: that Tarv device's name is "
		    "too long for the remote console; Tarv device not changed\n" },
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.name.substr(0, 1));
		world.faults = LIST + "=reply:" + c.name;
		start();
		EXPECT_NEXT(sample_menu());
		send("1\n");
		EXPECT_NEXT(selection_screen("radio1", { c.name }));
		send("1\n");
		EXPECT_NEXT(c.answer + sample_menu());
		leave();
		Commands want = { CONFIG, ACTIVE, ACTIVE, LIST };
		if (!c.sent.empty())
			want.push_back(c.sent);
		want.insert(want.end(), { CONFIG, ACTIVE });
		EXPECT_EQ(world_commands(world), want);
		EXPECT_EQ(world_stderr(world), c.error);
		ASSERT_NO_FATAL_FAILURE(renew());
	}
}

TEST_F(OddRepliesTest, ANulFirstListIsAParseErrorAndTheMenuComesBack)
{
	world.faults = LIST + "=nul";
	start();
	EXPECT_NEXT(sample_menu());
	send("1\n");
	EXPECT_NEXT("\n" + active_line("radio1") + "\n");
	EXPECT_NEXT(sample_menu());
	EXPECT_EQ(world_stderr(world), device_parse_error("\\x00radio1,radio2"));
	leave();
}

// Bytes as the simulator's hex: fault mode takes them, NUL included.
static std::string hex_of(const std::string &bytes)
{
	static const char digits[] = "0123456789abcdef";
	std::string hex;

	for (unsigned char c : bytes)
		hex += std::string{ digits[c >> 4], digits[c & 0xf] };
	return hex;
}

// Device lists read as the driver meant them: a CR before the line end is
// part of it; a NUL ends the list, and says so, leaving out the name it runs
// through; a list cut at the limit keeps a name that ends exactly there; a
// hundred names are all listed, and only more are told.
TEST_F(OddRepliesTest, DeviceListsKeepEveryWholeNameAndTellWhatIsLeftOut)
{
	const std::string &cut = LIST_CUT;
	const std::string nul = "Warning: the Tarv device list holds a NUL byte "
	    "at character ";
	// Ten names filling the 255 characters exactly.
	std::vector<std::string> full;
	std::string full_line;
	for (int i = 0; i < 10; i++) {
		char name[8];

		snprintf(name, sizeof(name), "dev-%02d-", i);
		full.push_back(name + std::string(i < 9 ? 17 : 23, 'x'));
		full_line += (i ? "," : "") + full.back();
	}
	// A CR LF right at the limit: the last name one shorter, and whole.
	std::vector<std::string> shorter = full;
	shorter[9].pop_back();
	// The last name ending in a CR of its own at the limit, a CR LF after
	// it: the name keeps its CR.
	std::vector<std::string> own_cr = shorter, own_cr_listed = shorter;
	own_cr[9] += "\r";
	own_cr_listed[9] += "\\r";
	const std::string own_cr_line = full_line.substr(0, 254) + "\r";
	// One-letter names; the table keeps the first hundred of them.
	std::string hundred_line, more_line;
	std::vector<std::string> hundred;
	for (int i = 0; i < 101; i++) {
		std::string name(1, (char)('a' + (i * 7) % 26));

		(i < 100 ? hundred_line : more_line) += (i ? "," : "") + name;
		if (i < 100)
			hundred.push_back(name);
	}
	more_line = hundred_line + more_line;
	std::sort(hundred.begin(), hundred.end());

	struct Case {
		std::string bytes;
		std::vector<std::string> listed;
		std::string error, pick, sent;
	} const cases[] = {
		{ "beta,alpha\r\n", { "alpha", "beta" }, "", "2", "beta" },
		{ std::string("beta,alpha,ga\0mma,delta\n", 24), { "alpha", "beta" },
		    nul + "14; the devices from there on are not shown\n", "1", "alpha" },
		{ std::string("beta,\0x\n", 8), { "beta" },
		    nul + "6; the devices from there on are not shown\n", "1", "beta" },
		{ "a\rb,c\n", { "a\\rb", "c" }, "", "2", "c" },
		{ full_line + ",omega\n", full, cut, "10", full[9] },
		{ full_line + "\r\n", full, "", "10", full[9] },
		{ full_line.substr(0, 254) + "\r\n", shorter, "", "10", shorter[9] },
		{ own_cr_line + "\r\n", own_cr_listed, "", "10", own_cr[9] },
		{ hundred_line + "\n", hundred, "", "0", "" },
		{ more_line + "\n", hundred, "Warning: the Tarv device list names 101 "
		    "devices; only the first 100 are shown\n", "0", "" },
	};
	ASSERT_EQ(full_line.size(), 255u);
	for (const auto &c : cases) {
		SCOPED_TRACE(c.bytes.substr(0, 20));
		world.faults = LIST + "=hex:" + hex_of(c.bytes);
		start();
		EXPECT_NEXT(sample_menu());
		send("1\n");
		EXPECT_NEXT(selection_screen("radio1", c.listed));
		send(c.pick + "\n");
		EXPECT_NEXT((c.sent.empty() ? DEVICE_NOT_CHANGED + "\n" :
		    "Tarv device [" + c.sent + "] not found\n") + sample_menu());
		leave();
		Commands want = { CONFIG, ACTIVE, ACTIVE, LIST };
		if (!c.sent.empty())
			want.push_back(active_command(c.sent));
		want.insert(want.end(), { CONFIG, ACTIVE });
		EXPECT_EQ(world_commands(world), want);
		EXPECT_EQ(world_stderr(world), c.error);
		ASSERT_NO_FATAL_FAILURE(renew());
	}
}

// The console's own complaints are no device names: they are reported, and
// the menu comes back with the device unchanged.
TEST_F(OddRepliesTest, ADeviceListThatIsAConsoleComplaintIsNoListing)
{
	const std::string down = "Unable to connect to remote asterisk (does "
	    "/var/run/asterisk/asterisk.ctl exist?)";
	const std::string unknown = no_such_command(LIST);
	const struct {
		const std::string &reply, &hint;
	} cases[] = { { down, HINT_NOT_CONNECTED }, { unknown, HINT_NO_DRIVER } };

	for (const auto &c : cases) {
		SCOPED_TRACE(c.reply);
		World w;
		PtySession p;
		ASSERT_TRUE(world_init(w));
		w.faults = LIST + "=reply:" + c.reply;
		ASSERT_TRUE(pty_start(p, { TARV_MENU_SIM_BIN }, world_env(w),
		    w.dir + "/stderr"));
		ASSERT_TRUE(pty_next_is(p, sample_menu()));
		pty_send(p, "1\n");
		EXPECT_TRUE(pty_next_is(p, "\n" + active_line("radio1") + "\n" +
		    sample_menu())) << pty_rest(p);
		pty_send(p, "0\n");
		EXPECT_EQ(pty_wait_exit(p), 0);
		EXPECT_EQ(world_stderr(w), device_parse_error(c.reply, c.hint));
		pty_close(p);
		world_remove(w);
	}
}

TEST_F(OddRepliesTest, AnEmptyListLineEndsWith255AndSaysSo)
{
	for (const char *mode : { "empty", "none" }) {
		SCOPED_TRACE(mode);
		World w;
		PtySession p;
		ASSERT_TRUE(world_init(w));
		w.faults = LIST + "=" + mode;
		ASSERT_TRUE(pty_start(p, { TARV_MENU_SIM_BIN }, world_env(w),
		    w.dir + "/stderr"));
		ASSERT_TRUE(pty_next_is(p, sample_menu()));
		pty_send(p, "1\n");
		EXPECT_EQ(pty_wait_exit(p), 255);
		EXPECT_EQ(pty_rest(p), "\n" + active_line("radio1") + "\n");
		EXPECT_EQ(world_stderr(w), no_reply(LIST));
		pty_close(p);
		world_remove(w);
	}
}

// The console's start-up warnings come before a query's answer: each is
// passed on to standard error, escaped, and the line after them is the
// reply. Each is told once in a run, and again only when its text changed.
TEST_F(OddRepliesTest, AQueryReadsPastTheConsolesStartUpWarnings)
{
	const std::string folder = "Unable to access the running directory "
	    "(Permission denied).  Changing to '/' for compatibility.";
	const std::string config = "Unable to open specified master config file "
	    "'/etc/asterisk/asterisk.conf', using built-in defaults";
	const std::string other = "Unable to open specified master config file "
	    "'/usr/local/etc/asterisk/asterisk.conf', using built-in defaults";

	world.faults = CONFIG + "=raw:" + folder + "\r\n" + config + "\n1,1,0\n;" +
	    LIST + "=raw:" + other + "\nradio2,radio1,Radio3\n";
	start();
	EXPECT_NEXT(sample_menu());
	send("1\n");
	EXPECT_NEXT(selection_screen("radio1", { "Radio3", "radio1", "radio2" }));
	send("0\n");
	EXPECT_NEXT(DEVICE_NOT_CHANGED + "\n");
	EXPECT_NEXT(sample_menu());
	send("x\n");
	EXPECT_NEXT(INVALID_CHOICE + "\n");
	EXPECT_NEXT(sample_menu());
	leave();
	EXPECT_EQ(world_stderr(world),
	    asterisk_warned(folder + "\\r") + asterisk_warned(config) +
	    asterisk_warned(other) + asterisk_warned(config));
}

// What real consoles print about asterisk.conf before they send their
// command, each as the console's first line: an option with a bad value, an
// entity id it cannot read, an include that is missing, a core limit it may
// not raise. The menu passes over each, tells it once, and a set and a W
// go through: the W saved, and there is no note at leaving.
TEST_F(OddRepliesTest, TheConsolesOwnLinesAboutItsSetUpAreToldOnceAndPassedOver)
{
	const std::string lines[] = {
		"'bogus' is not a valid setting for the lockmode option, defaulting to "
		    "'lockfile'",
		"Invalid Entity ID 'zz' provided",
		"The file 'missing.conf' was listed as a #include but it does not exist.",
		"Unable to disable core size resource limit: Operation not permitted",
	};

	for (const std::string &line : lines) {
		SCOPED_TRACE(line);
		const std::string first = line + "\n";
		const std::string menu = "\n" + first + sample_menu().substr(1);
		std::string shown = first, set = first, saved = first;

		shown += "Current Rx squelch level of [radio1]: 350\n" + SQUELCH_PROMPT;
		set += "Rx squelch level of [radio1] set to 250\n" + menu;
		saved += "Parameters of Tarv device [radio1] saved\n" + menu;

		world.extra_env.push_back("TARV_SIM_WARNING=" + line);
		start();
		EXPECT_NEXT(menu);
		send("5\n");
		EXPECT_NEXT(shown);
		send("250\n");
		EXPECT_NEXT(set);
		send("W\n");
		EXPECT_NEXT(saved);
		leave();
		EXPECT_EQ(world_stderr(world), asterisk_warned(line));
		EXPECT_EQ(world_commands(world), (Commands{ CONFIG, ACTIVE, SQUELCH,
		    SQUELCH + "250", CONFIG, ACTIVE, WRITE_PARAMS, CONFIG, ACTIVE }));
		ASSERT_NO_FATAL_FAILURE(renew());
	}
}

// A start-up warning longer than a reply line is passed over whole, however
// long: no part of its rest is taken for the answer.
TEST_F(OddRepliesTest, AWarningLongerThanAReplyLineIsPassedOverWhole)
{
	const std::string head = "Unable to open specified master config file '";
	const std::string tail = "', using built-in defaults";

	for (size_t length : { 255, 256, 510, 511, 512, 686 }) {
		SCOPED_TRACE(length);
		std::string warning = head;

		warning.append(length - head.size() - tail.size(), 'x');
		warning += tail;

		world.faults = CONFIG + "=raw:";
		world.faults += warning + "\n1,1,0\n";
		start();
		EXPECT_NEXT(sample_menu());
		leave();
		EXPECT_EQ(world_stderr(world),
		    asterisk_warned(warning.substr(0, 160) + "..."));
		ASSERT_NO_FATAL_FAILURE(renew());
	}
}
