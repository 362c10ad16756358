// The pure judges: choice lines, configuration replies, level entries,
// device lists and device numbers, each as a table of cases.
#include "menu/judge.h"

#include "bridge/escape.h"

#include <gtest/gtest.h>
#include <limits.h>
#include <string>
#include <vector>

// Against a key set of its own, as the menu's stands: the menu's keys are
// held by its literal screens and the copies of it in the documents.
TEST(JudgeMenuChoice, OnlyAKnownCharacterFollowedByTheLineFeed)
{
	// The keys stand in upper case and without a 7: "p\n" must come back as 'P', and "7\n" is
	// refused though it is a digit.
	const char keys[] = "12345689PTW0";
	struct Case {
		std::string line;
		int choice;
	} const cases[] = {
		{ "0\n", '0' }, { "1\n", '1' }, { "2\n", '2' }, { "3\n", '3' },
		{ "4\n", '4' }, { "5\n", '5' }, { "6\n", '6' }, { "8\n", '8' },
		{ "9\n", '9' }, { "P\n", 'P' }, { "p\n", 'P' }, { "T\n", 'T' },
		{ "t\n", 'T' }, { "W\n", 'W' }, { "w\n", 'W' },
		// a line that end of input cut short was never confirmed
		{ "0x", CHOICE_INVALID }, { "pq", CHOICE_INVALID },
		{ "Wz", CHOICE_INVALID }, { "W", CHOICE_INVALID },
		{ "7\n", CHOICE_INVALID }, { "a\n", CHOICE_INVALID },
		{ "X\n", CHOICE_INVALID }, { " \n", CHOICE_INVALID },
		{ "!\n", CHOICE_INVALID }, { "12\n", CHOICE_INVALID },
		{ " 1\n", CHOICE_INVALID }, { "00\n", CHOICE_INVALID },
		{ "05\n", CHOICE_INVALID }, { "\n", CHOICE_INVALID },
		{ "", CHOICE_INVALID }, { "0", CHOICE_INVALID },
		{ std::string(254, 'x'), CHOICE_INVALID },
		{ std::string("P\0\n", 3), CHOICE_INVALID },
	};
	// The judge gets a C string, so the row "P\0\n" reaches it as a bare "P", with no line feed to
	// confirm it.
	for (const auto &c : cases)
		EXPECT_EQ(judge_menu_choice(c.line.c_str(), keys), c.choice)
		    << "line '" << c.line << "'";
}

// White space may come before a number but not before a comma: " 1, 0,3" parses and "1 ,0,0"
// fails. What follows the third number is ignored, so "0,0x5" ends in 0.
TEST(ParseDeviceConfig, ScanfShapeWithNumbersHeldWithinAnInt)
{
	// The table keeps only a pointer into this string, so it must outlive the cases. Its 241
	// digits fit no integer type.
	const std::string huge = "1" + std::string(240, '0') + ",0,0 tail";
	struct Case {
		const char *reply;
		// Where ok is 0 the three numbers are fillers and are not compared.
		int ok, rx, ctcss, extra;
	} const cases[] = {
		{ "1,0,0", 1, 1, 0, 0 },
		{ "1,1,0 extra", 1, 1, 1, 0 },
		{ " 1, 0,3", 1, 1, 0, 3 },
		{ "\t-1,\n+2,  -3", 1, -1, 2, -3 },
		{ "2147483647,-2147483648,0", 1, 2147483647, -2147483647 - 1, 0 },
		{ "007,0,0x5", 1, 7, 0, 0 },
		{ "1,0", 0, 0, 0, 0 },
		{ "1 ,0,0", 0, 0, 0, 0 },
		{ "1,0 ,0", 0, 0, 0, 0 },
		{ "", 0, 0, 0, 0 },
		{ "a,0,0", 0, 0, 0, 0 },
		{ "1,,0", 0, 0, 0, 0 },
		{ "+,0,0", 0, 0, 0, 0 },
		{ "- 1,0,0", 0, 0, 0, 0 },
		// Past an int's range a number is held at the nearest end: a
		// flag stays on, and wrapping 2^32 round to 0 would turn it off.
		{ "1,1,99999999999", 1, 1, 1, INT_MAX },
		{ "1,1,2147483648", 1, 1, 1, INT_MAX },
		{ "99999999999,0,0", 1, INT_MAX, 0, 0 },
		{ "4294967296,4294967296,0", 1, INT_MAX, INT_MAX, 0 },
		{ "-4294967296,0,-2147483649", 1, INT_MIN, 0, INT_MIN },
		{ "1,0,99999999999999999999", 1, 1, 0, INT_MAX },
		{ huge.c_str(), 1, INT_MAX, 0, 0 },
	};
	for (const auto &c : cases) {
		// No row expects 11, 22 or 33, so a field that a successful parse forgot to write would
		// show.
		DeviceConfig config = { 11, 22, 33 };

		SCOPED_TRACE(c.reply);
		if (c.ok) {
			// When the parse fails the fields hold only the presets, so the test stops here
			// instead of comparing them.
			ASSERT_EQ(parse_device_config(c.reply, &config), 0);
			EXPECT_EQ(config.rx_tuning_applies, c.rx);
			EXPECT_EQ(config.tx_ctcss_applies, c.ctcss);
			EXPECT_EQ(config.extra, c.extra);
		} else {
			// The reply "1,0" fails only after two good numbers, so nothing may be stored until
			// all three are read.
			EXPECT_EQ(parse_device_config(c.reply, &config), -1);
			// a failed parse leaves the previous values alone
			EXPECT_EQ(config.rx_tuning_applies, 11);
			EXPECT_EQ(config.extra, 33);
		}
	}
}

// The value is limited, not the number of digits, so leading zeros are harmless. One line feed may
// end the entry or be absent; a second is an error. 4294967646 is 2^32 + 350 and would pass as 350
// if it wrapped in 32 bits.
TEST(JudgeLevelEntry, DigitsOnlyFromZeroTo999)
{
	struct Case {
		// A row with a NUL gives its length, or the string would end there. "\0" and "12\n" are
		// separate literals because "\012" would be a single octal escape.
		std::string line;
		int outcome;
	} const cases[] = {
		{ "0\n", 0 }, { "999\n", 999 }, { "350\n", 350 }, { "007\n", 7 },
		{ "0000000000000000000000000042\n", 42 }, { "5", 5 },
		{ "\n", LEVEL_NO_VALUE }, { "", LEVEL_NO_VALUE },
		{ std::string("\0" "12\n", 4), LEVEL_NO_VALUE },
		{ "1000\n", LEVEL_ENTRY_ERROR }, { "-5\n", LEVEL_ENTRY_ERROR },
		{ "+5\n", LEVEL_ENTRY_ERROR }, { "5 \n", LEVEL_ENTRY_ERROR },
		{ " 5\n", LEVEL_ENTRY_ERROR }, { "12a\n", LEVEL_ENTRY_ERROR },
		{ "99999999999\n", LEVEL_ENTRY_ERROR },
		{ "4294967646\n", LEVEL_ENTRY_ERROR },
		{ "18446744073709552616\n", LEVEL_ENTRY_ERROR },
		{ "\n\n", LEVEL_ENTRY_ERROR }, { "5\r\n", LEVEL_ENTRY_ERROR },
	};
	for (const auto &c : cases)
		EXPECT_EQ(judge_level_entry(c.line.c_str()), c.outcome)
		    << "line '" << c.line << "'";
	// A null line has the same outcome as an empty one.
	EXPECT_EQ(judge_level_entry(nullptr), LEVEL_NO_VALUE);
}

// The names after splitting and sorting, as strings.
static std::vector<std::string> split_sorted(const std::string &reply, int *count)
{
	// copy() adds no terminator; the zeroed buffer and the limit of 255 bytes provide it.
	char buf[256] = {};
	DeviceTable table;

	reply.copy(buf, sizeof(buf) - 1);
	*count = split_device_list(buf, &table);
	sort_device_table(&table);
	// The names become strings here because buf and table both end with this call.
	std::vector<std::string> names(table.names, table.names + table.count);
	return names;
}

// Upper case sorts before lower case, so "Radio3" comes first. Spaces stay part of a name, and an
// empty reply is one empty name, not none.
TEST(DeviceList, SplitInPlaceAndSortedByteWise)
{
	struct Case {
		std::string reply;
		std::vector<std::string> names;
	} const cases[] = {
		{ "radio2,radio1,Radio3", { "Radio3", "radio1", "radio2" } },
		{ "a,,b", { "", "a", "b" } },
		{ "solo", { "solo" } },
		{ " b , a", { " a", " b " } },
		{ "", { "" } },
	};
	for (const auto &c : cases) {
		int count;

		EXPECT_EQ(split_sorted(c.reply, &count), c.names) << c.reply;
		EXPECT_EQ(count, (int)c.names.size());
	}
}

TEST(DeviceList, MoreThanAHundredNamesKeepTheFirstHundred)
{
	int count;

	// 254 commas make 255 empty names; the table holds 100.
	EXPECT_EQ(split_sorted(std::string(254, ','), &count),
	    std::vector<std::string>(100, ""));
	// The count returned is of the names kept, not of the 255 found.
	EXPECT_EQ(count, 100);

	// Kept in reply order before the sort: names 0..99 of 0..127.
	std::string reply;
	// This makes 128 one-letter names and 127 commas, 255 bytes in all, which just fits the buffer
	// with its NUL.
	for (int i = 127; i >= 0; i--)
		reply += std::string(1, (char)('A' + i % 26)) + (i ? "," : "");
	ASSERT_LE(reply.size(), 255u);
	// split_sorted() is not used here, since its sort would hide which names were kept.
	char buf[256] = {};
	DeviceTable table;
	reply.copy(buf, 255);
	ASSERT_EQ(split_device_list(buf, &table), 100);
	// The first name was made with i = 127, and 127 % 26 is 23, so it is "X".
	EXPECT_STREQ(table.names[0], std::string(1, (char)('A' + 127 % 26)).c_str());
	// The hundredth was made with i = 28, which gives "C"; the 28 names after it are dropped.
	EXPECT_STREQ(table.names[99], std::string(1, (char)('A' + 28 % 26)).c_str());
}

// The count itself is a valid number: of 3 devices, 3 passes and 4 does not. 4294967298 is 2^32 +
// 2 and would pass as 2 if it wrapped.
TEST(JudgeDeviceNumber, ZeroToTheCountWithoutWrapAround)
{
	struct Case {
		std::string line;
		int count, outcome;
	} const cases[] = {
		{ "0\n", 3, 0 }, { "1\n", 3, 1 }, { "3\n", 3, 3 }, { "003\n", 3, 3 },
		{ "2", 3, 2 }, { "100\n", 100, 100 },
		{ "4\n", 3, DEVICE_ENTRY_ERROR }, { "\n", 3, DEVICE_ENTRY_ERROR },
		{ "", 3, DEVICE_ENTRY_ERROR }, { "-1\n", 3, DEVICE_ENTRY_ERROR },
		{ "1a\n", 3, DEVICE_ENTRY_ERROR }, { " 1\n", 3, DEVICE_ENTRY_ERROR },
		{ "1 \n", 3, DEVICE_ENTRY_ERROR },
		{ std::string(30, '9') + "\n", 3, DEVICE_ENTRY_ERROR },
		{ "4294967298\n", 3, DEVICE_ENTRY_ERROR },
		{ std::string("\0" "1\n", 3), 3, DEVICE_ENTRY_ERROR },
	};
	for (const auto &c : cases)
		EXPECT_EQ(judge_device_number(c.line.c_str(), c.count), c.outcome)
		    << "line '" << c.line << "' of " << c.count;
	// A null line gives 0, while an empty line is an error.
	EXPECT_EQ(judge_device_number(nullptr, 3), 0);
}

TEST(ExcerptReply, NoByteCanDriveTheTerminalAndLongRepliesAreCut)
{
	struct Case {
		// "\x9b" and "31m" are separate literals because a hex escape takes in every hex digit
		// that follows it.
		std::string reply, shown;
	} const cases[] = {
		{ "1,0", "1,0" },
		{ "", "" },
		{ "\x1b[2J\x9b" "31m", "\\x1b[2J\\x9b31m" },
		{ "a\rb\tc\nd\\e", "a\\rb\\tc\\nd\\\\e" },
		{ std::string("x\0y", 3), "x\\x00y" },
		{ "\x7f\xff ~", "\\x7f\\xff ~" },
		{ std::string(EXCERPT_MAX, 'z'), std::string(EXCERPT_MAX, 'z') },
		{ std::string(EXCERPT_MAX + 1, 'z'), std::string(EXCERPT_MAX, 'z') + "..." },
		// the worst case fills the buffer to its last byte
		{ std::string(255, '\x01'), [] {
			std::string s;
			// Each byte kept grows to four characters here, the longest form an escape takes; the
			// dots and the NUL come on top.
			for (int i = 0; i < EXCERPT_MAX; i++)
				s += "\\x01";
			return s + "...";
		}() },
	};
	for (const auto &c : cases) {
		char out[EXCERPT_BUF_SIZE + 1];

		// The extra byte past the stated size is a guard: a terminator written one place too far
		// would replace the '#'.
		out[EXCERPT_BUF_SIZE] = '#';
		// The length is passed along, so a NUL inside the reply is shown as \x00 and does not end
		// it.
		excerpt_reply(c.reply.data(), (int)c.reply.size(), out);
		EXPECT_EQ(out, c.shown);
		EXPECT_EQ(out[EXCERPT_BUF_SIZE], '#') << "written past the buffer";
	}
}
