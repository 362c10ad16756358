// The judge of the console's own lines: each line the console prints is its
// own, byte by byte and whole, and the driver's words are not, however they
// begin; and the scan of a console's output built on it.
#include "bridge/console_words.h"

#include <gtest/gtest.h>
#include <string.h>
#include <string>

static const std::string CONFIG = "Unable to open specified master config file "
    "'/etc/asterisk/asterisk.conf', using built-in defaults";
static const std::string ENTITY = "Invalid Entity ID 'zz' provided";
static const std::string NOT_CONNECTED = "Unable to connect to remote asterisk "
    "(does /var/run/asterisk/asterisk.ctl exist?)";

struct Judged {
	int open_throughout;	// open after every byte
	int open;		// open after the last
	int shape[2];		// line_judge_end with last = 0 and 1
};

static Judged judge(const std::string &line)
{
	struct LineJudge j;
	Judged r = { 1, 0, { -1, -1 } };

	line_judge_start(&j);
	for (char c : line) {
		line_judge_byte(&j, c);
		if (!line_judge_open(&j))
			r.open_throughout = 0;
	}
	r.open = line_judge_open(&j);
	r.shape[0] = line_judge_end(&j, 0);
	r.shape[1] = line_judge_end(&j, 1);
	return r;
}

static int kind_of(int shape)
{
	return shape == -1 ? -1 : (int)console_shape_kind(shape);
}

// Whole lines: what each is when more output follows it, and as the last.
TEST(LineJudge, TheConsolesOwnLinesWholeAndNothingElse)
{
	const int W = OWN_WARNING, D = -1;
	const struct {
		std::string line;
		int more, last;		// OwnWords, or D: the driver's words
	} cases[] = {
		// the lines real consoles printed before their answer
		{ "'bogus' is not a valid setting for the lockmode option, defaulting "
		    "to 'lockfile'", W, W },
		{ ENTITY, W, W },
		{ "The file 'missing.conf' was listed as a #include but it does not "
		    "exist.", W, W },
		{ "Unable to disable core size resource limit: Operation not permitted", W, W },
		{ CONFIG, W, W },
		{ "'alwaysfork' is not compatible with console or remote console mode; "
		    "ignored", W, W },
		{ "Invalid channel storage backend 'bogus' specified.  Attempting to use "
		    "default 'ao2_legacy'.", W, W },
		{ "Unable to create socket file directory.  Remote consoles will not be "
		    "able to connect! (No such process)", W, W },
		{ "No ethernet interface found for seeding global EID. You will have to "
		    "set it manually.", W, W },
		{ "Cannot perform #exec unless execincludes option is enabled in "
		    "asterisk.conf (options section)!", W, W },
		{ "Unable to access the running directory (Permission denied).  Changing "
		    "to '/' for compatibility.", W, W },
		{ "Maximum select()able file descriptor is 1024", W, W },
		{ "Cannot open maximum file descriptor 1023 at boot? Bad file descriptor", W, W },
		// an error text that holds ": "
		{ "Unable to check file descriptor limit: Too many references: cannot "
		    "splice", W, W },
		// the hole holds what the console was given, its own words too
		{ "'x' is not a valid setting for the lockmode option, defaulting to "
		    "'lockfile'' is not a valid setting for the lockmode option, "
		    "defaulting to 'lockfile'", W, W },
		// a CR that ends the line is part of its end
		{ ENTITY + "\r", W, W }, { ENTITY + "\rx", D, D }, { "1\r", D, D },
		// the complaints
		{ NOT_CONNECTED, OWN_NOT_CONNECTED, OWN_NOT_CONNECTED },
		{ "No such command 'tarv tune menu-support 0' (type 'core show help tarv "
		    "tune menu-support' for other possible commands)", OWN_NO_COMMAND,
		    OWN_NO_COMMAND },
		{ "write() failed: Broken pipe", OWN_COMPLAINT, OWN_COMPLAINT },
		{ "No such group 'radio'!", OWN_COMPLAINT, OWN_COMPLAINT },
		// ending in a free %s: the console's own only when more follows
		{ "#exec <x>: any words at all", W, D },
		{ "parse error: no closing ']', line 3 of /etc/asterisk/asterisk.conf", W, D },
		// the system's description of an error, and nothing else
		{ "Unable to disable core size resource limit: radio", D, D },
		{ "Unable to disable core size resource limit: Operation not", D, D },
		{ "Unable to disable core size resource limit: Operation not permitted!", D, D },
		// a NUL where the error text ends, or within it, is no more of it
		{ std::string("Unable to disable core size resource limit: Operation not "
		    "permitted\0", 68), D, D },
		{ std::string("Unable to disable core size resource limit: Operation\0", 54), D, D },
		{ "Unable to disable core size resource limit: ", D, D },
		{ "Unable to access the running directory (radio).  Changing to '/' for "
		    "compatibility.", D, D },
		// a number's digits, one at least
		{ "Maximum select()able file descriptor is ", D, D },
		{ "Maximum select()able file descriptor is 10x", D, D },
		{ "Cannot open maximum file descriptor  at boot? Bad file descriptor", D, D },
		// device-like names that begin like the console's words
		{ "Invalid Entity ID 'zz' provided!", D, D },
		{ "Invalid Entity ID 'radio1'", D, D },
		{ "'radio1' is not a valid setting", D, D },
		{ "Unable to connect to remote asterisk", D, D },
		{ "No such command", D, D },
		{ "Unable to", D, D },
		{ "1,1,0", D, D }, { "", D, D }, { "Active Tarv device is [radio1]", D, D },
		// long lines, of paths say
		{ "Unable to open specified master config file '" + std::string(5000, 'x') +
		    "', using built-in defaults", W, W },
		{ "Unable to open specified master config file '" + std::string(5000, 'x'),
		    D, D },
	};

	for (const auto &c : cases) {
		SCOPED_TRACE(c.line.substr(0, 120));
		Judged r = judge(c.line);

		EXPECT_EQ(kind_of(r.shape[0]), c.more);
		EXPECT_EQ(kind_of(r.shape[1]), c.last);
		// every start of one of the console's lines may still be one
		EXPECT_TRUE(c.more == D || r.open_throughout);
	}
}

// Bytes that no line of the console's has there close the judge at once:
// the answer is known before its line ends.
TEST(LineJudge, BytesThatCanBeNoOwnLineCloseItAtOnce)
{
	const struct {
		std::string line;
		int closes_at;		// the byte after which it is shut; -1: never
	} cases[] = {
		{ "1,1,0", 0 }, { "Active Tarv device is [radio1]", 0 }, { " Unable", 0 },
		{ "Unable to", -1 }, { "Unable to x", 10 },
		{ "Unable to disable core size resource limit: radio", 44 },
		{ "Unable to disable core size resource limit: Operation not permitted!", 67 },
		// a hole within the text may still hold anything
		{ "Invalid Entity ID 'zz' provided!", -1 },
		{ "No such command '", -1 }, { "No such commands", 15 },
		{ "'radio1", -1 }, { "#", -1 },
		{ "Maximum select()able file descriptor is 10x", 42 },
		{ ENTITY, -1 }, { CONFIG + std::string(300, 'x'), -1 },
	};

	for (const auto &c : cases) {
		SCOPED_TRACE(c.line);
		struct LineJudge j;
		int closed = -1;

		line_judge_start(&j);
		EXPECT_TRUE(line_judge_open(&j));
		for (size_t i = 0; i < c.line.size(); i++) {
			line_judge_byte(&j, c.line[i]);
			if (closed == -1 && !line_judge_open(&j))
				closed = (int)i;
		}
		EXPECT_EQ(closed, c.closes_at);
		EXPECT_TRUE(closed == -1 || line_judge_end(&j, 0) == -1);
	}
}

// Each shape, its holes filled, is the console's own: one of its kind.
TEST(LineJudge, EveryShapeFilledInIsItsOwnKind)
{
	for (int k = 0; k < CONSOLE_SHAPES; k++) {
		std::string line, text = console_shape_text(k);

		SCOPED_TRACE(text);
		for (size_t i = 0; i < text.size(); i++) {
			if (text[i] != '%') {
				line += text[i];
				continue;
			}
			switch (text[++i]) {
			case 's': line += "/etc/x y"; break;
			case 'd': line += "42"; break;
			case 'E': line += "Permission denied"; break;
			default: ADD_FAILURE() << "hole %" << text[i];
			}
		}
		Judged r = judge(line);
		EXPECT_TRUE(r.open_throughout);
		EXPECT_EQ(kind_of(r.shape[0]), (int)console_shape_kind(k));
		EXPECT_NE(console_shape_releases(k) & (RELEASE_20 | RELEASE_22), 0);
	}
}

// The %E hole holds every description the C library gives, in the C
// locale, which the program never leaves.
TEST(LineJudge, TheErrorHoleHoldsEachOfTheCLibrarysTexts)
{
	int texts = 0;

	for (int e = 0; e < 4096; e++) {
		const char *s = strerror(e);

		if (strncmp(s, "Unknown error", 13) == 0)
			continue;
		texts++;
		SCOPED_TRACE(s);
		EXPECT_EQ(kind_of(judge(std::string("write() failed: ") + s).shape[1]),
		    OWN_COMPLAINT);
		EXPECT_EQ(judge(std::string("write() failed: ") + s + "x").shape[1], -1);
	}
	EXPECT_GT(texts, 100);
}

TEST(ConsoleComplaintKind, TheKindsTheMenuHints)
{
	const struct {
		std::string text;
		int kind;
	} cases[] = {
		{ NOT_CONNECTED, CONSOLE_NOT_CONNECTED },
		{ "No such command 'x' (type 'core show help x' for other possible "
		    "commands)", CONSOLE_NO_COMMAND },
		{ "write() failed: Broken pipe", -1 }, { ENTITY, -1 },
		{ NOT_CONNECTED + "!", -1 }, { "1,1,0", -1 }, { "", -1 },
	};

	for (const auto &c : cases)
		EXPECT_EQ(console_complaint_kind(c.text.data(), (int)c.text.size()), c.kind)
		    << c.text;
}

// Byte by byte, what a console wrote is all its own lines so far, or its
// answer: driver's words, judged once their bytes can no longer be the
// console's, or a complaint whole. At the end the last line is judged as
// the last.
TEST(ConsoleScan, TheConsolesOwnLinesSoFarOrItsAnswer)
{
	const int N = -1;
	const struct {
		std::string bytes;
		int answered, complained;	// before the end
		int answered_at_end, complained_at_end;
		std::string line;		// the answer's first bytes
	} cases[] = {
		{ "", 0, N, 0, N, "" },
		{ ENTITY + "\n", 0, N, 0, N, "" },
		{ ENTITY, 0, N, 0, N, "" },		// whole, as the last line
		{ CONFIG + "\n" + ENTITY + "\n1,1,0\n", 1, N, 1, N, "1,1,0" },
		{ ENTITY + "\n1,1,0\nmore", 1, N, 1, N, "1,1,0" },
		{ ENTITY + "\n1", 1, N, 1, N, "1" },		// at once
		{ "Unable to disable core size resource limit: radio", 1, N, 1, N,
		    "Unable to disable core size resource limit: radio" },
		{ "Unable to", 0, N, 1, N, "Unable to" },
		{ "\n", 1, N, 1, N, "" },
		{ NOT_CONNECTED + "\n", 0, OWN_NOT_CONNECTED, 0, OWN_NOT_CONNECTED,
		    NOT_CONNECTED.substr(0, CONSOLE_WARNING_START_MAX) },
		{ NOT_CONNECTED, 0, N, 0, OWN_NOT_CONNECTED,
		    NOT_CONNECTED.substr(0, CONSOLE_WARNING_START_MAX) },
		{ ENTITY + "\nwrite() failed: Broken pipe\n", 0, OWN_COMPLAINT, 0,
		    OWN_COMPLAINT, "write() failed: Broken pipe" },
		{ "No such command 'x' (type 'core show help x' for other possible "
		    "commands)\n", 0, OWN_NO_COMMAND, 0, OWN_NO_COMMAND,
		    "No such command 'x' (type 'core show help x' for other possible "
		    "commands)" },
		// a free %s at the end: the console's own only when more follows
		{ "#exec <x>: hello\n", 0, N, 1, N, "#exec <x>: hello" },
		{ "#exec <x>: hello\nA", 1, N, 1, N, "A" },
		{ "#exec <x>: hello\n" + NOT_CONNECTED + "\n", 0, OWN_NOT_CONNECTED, 0,
		    OWN_NOT_CONNECTED, NOT_CONNECTED.substr(0, CONSOLE_WARNING_START_MAX) },
		// a long warning, read to its end
		{ "Unable to open specified master config file '" + std::string(3000, 'x') +
		    "', using built-in defaults\n1,1,0\n", 1, N, 1, N, "1,1,0" },
	};

	for (const auto &c : cases) {
		SCOPED_TRACE(c.bytes.substr(0, 120));
		struct ConsoleScan scan;

		console_scan_init(&scan);
		for (char b : c.bytes)
			console_scan_byte(&scan, b);
		EXPECT_EQ(scan.answered, c.answered);
		EXPECT_EQ(scan.complained, c.complained);
		EXPECT_EQ(console_scan_judged(&scan) != 0, c.answered || c.complained != N);
		console_scan_end(&scan);
		EXPECT_EQ(scan.answered, c.answered_at_end);
		EXPECT_EQ(scan.complained, c.complained_at_end);
		EXPECT_EQ(console_scan_judged(&scan) ? std::string(scan.line,
		    (size_t)scan.len) : "", c.line);
	}
}
