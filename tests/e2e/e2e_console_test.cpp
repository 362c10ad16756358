// The console's side of a command, against every server: how a text becomes
// the words a handler gets, the longest text it takes, and device names of
// any bytes; the same table holds the simulator to the real console.
#include "../support/world.h"

#include <string>
#include <vector>

using Words = std::vector<std::string>;

class ConsoleTest : public EveryServerTest {
protected:
	// Runs one console command as the menu would, in the record.
	PipedRun rx(const std::string &text)
	{
		return world_run_piped(world, STDIN_DEVNULL, "",
		    { world_server_bin(world), "-rx", text });
	}
};

static const std::string ACTIVE_USAGE = "Usage: tarv active [device]\n";

TEST_P(ConsoleTest, ATextIsSplitIntoWordsAsTheConsoleParsesIt)
{
	struct Case {
		std::string text;
		Words words;
		std::string out;
	};
	const std::string missing = "Tarv device [";
	std::string many = "tarv active";
	Words many_words = { "tarv", "active" };
	for (int i = 0; i < 70; i++)
		many += " ww";
	// The console keeps 63 words, the last cut to its first byte.
	many_words.resize(62, "ww");
	many_words.push_back("w");
	const Case cases[] = {
		{ "tarv active \"a b\"", { "tarv", "active", "a b" }, active_changed("a b") },
		{ "  tarv   active  ", { "tarv", "active" }, active_line("a b") + "\n" },
		{ "tarv\tactive\t\"\"", { "tarv", "active", "" }, active_changed("") },
		{ "tarv active \"  lead\"", { "tarv", "active", "  lead" }, active_changed("  lead") },
		{ "tarv active x\\\"y\\\\z", { "tarv", "active", "x\"y\\z" }, active_changed("x\"y\\z") },
		{ "tarv active \"tab\there\"", { "tarv", "active", "tab\there" },
		    active_changed("tab\there") },
		{ "tarv active ab\"c d\"e", { "tarv", "active", "abc de" },
		    missing + "abc de] not found\n" },
		{ "tarv active \"open", { "tarv", "active", "open" }, missing + "open] not found\n" },
		{ "tarv active end\\", { "tarv", "active", "end" }, missing + "end] not found\n" },
		{ "tarv active \\", { "tarv", "active" }, active_line("tab\there") + "\n" },
		{ "TARV Active radio1", { "TARV", "Active", "radio1" }, active_changed("radio1") },
		{ "\n\t tarv active a\nb", { "tarv", "active", "a\nb" }, missing + "a\nb] not found\n" },
		{ "tarv active \"\\\"", { "tarv", "active", "\"" }, missing + "\"] not found\n" },
		{ "tarv active \"\"\"\"", { "tarv", "active", "" }, active_changed("") },
		{ "tarv \"active\"", { "tarv", "active" }, active_line("") + "\n" },
		{ "tarv active a b", { "tarv", "active", "a", "b" }, ACTIVE_USAGE },
		{ "tarv tune menu-support", { "tarv", "tune", "menu-support" },
		    "Usage: tarv tune menu-support <request>\n" },
		{ "tarv tune menu-support \"0\"", { "tarv", "tune", "menu-support", "0" }, "1,1,0\n" },
		{ many, many_words, ACTIVE_USAGE },
	};
	std::vector<Words> want;

	world_set_names(world, { "radio1", "a b", "", "  lead", "x\"y\\z", "tab\there" });
	for (const Case &c : cases) {
		SCOPED_TRACE(c.text);
		PipedRun r = rx(c.text);

		EXPECT_EQ(r.out, c.out);
		EXPECT_EQ(r.err, "");
		EXPECT_EQ(r.status, 0);
		want.push_back(c.words);
	}
	EXPECT_EQ(world_words(world), want);
}

// "cli quit after ", the text and a NUL must fit the server's one read of
// 512 bytes; of a longer text no command reaches a handler, and the console
// prints nothing.
TEST_P(ConsoleTest, ATextOf496CharactersRunsAndOneOf497DoesNot)
{
	const std::string head = "tarv active ";
	const std::string fits(496 - head.size(), 'n'), over(497 - head.size(), 'n');

	PipedRun r = rx(head + fits);
	EXPECT_EQ(r.out, "Tarv device [" + fits + "] not found\n");
	EXPECT_EQ(r.status, 0);
	r = rx(head + over);
	EXPECT_EQ(r.out, "");
	EXPECT_EQ(r.err, "");
	EXPECT_EQ(r.status, 0);
	EXPECT_EQ(world_words(world), (std::vector<Words>{ { "tarv", "active", fits } }));
}

// The console writes a name byte for byte; quoted, any name is one word.
static std::string quoted(const std::string &name)
{
	std::string q = "\"";

	for (char c : name)
		q += (c == '"' || c == '\\') ? std::string("\\") + c : std::string(1, c);
	return q + "\"";
}

TEST_P(ConsoleTest, DeviceNamesOfAnyBytesAreListedAndSelected)
{
	std::string every;
	for (int c = 1; c < 256; c++)
		every += (char)c;
	// The first starts with a letter: the console drops a line that starts
	// with a byte over 127 as one of its verbose messages.
	const Words names = { "radio1", "", "a b", every, "\xc3\xa9t\xc3\xa9", "\"q\\" };
	std::string list = names[0];
	for (size_t i = 1; i < names.size(); i++)
		list += "," + names[i];

	world_set_names(world, names);
	PipedRun r = rx("tarv tune menu-support 1");
	EXPECT_EQ(r.out, list + "\n");
	for (const std::string &n : { every, names[1], names[4], names[5] }) {
		SCOPED_TRACE(quoted(n));
		r = rx("tarv active " + quoted(n));
		EXPECT_EQ(r.out, active_changed(n));
		r = rx("tarv tune menu-support 0");
		EXPECT_EQ(r.out, "1,1,0\n");
	}
	EXPECT_EQ(world_words(world).at(1), (Words{ "tarv", "active", every }));
}

TEST_P(ConsoleTest, NamesThatCannotBeSetAreRefusedAndTheListStays)
{
	const struct {
		std::string words, out;
	} cases[] = {
		{ "6", "Invalid name '6': not hex of up to 255 bytes, none of them 00, nor -\n" },
		{ "6100", "Invalid name '6100': not hex of up to 255 bytes, none of them 00, nor -\n" },
		{ "+61", "Invalid name '+61': no name before it to continue\n" },
		{ "61 62 63 64 65 66 67 68 69 6a 6b 6c 6d 6e 6f 70 71",
		    "Invalid name '71': more than 16 names\n" },
	};

	for (const auto &c : cases) {
		SCOPED_TRACE(c.words);
		PipedRun r = rx("tarv test names " + c.words);
		EXPECT_EQ(r.out, c.out);
		EXPECT_EQ(rx("tarv tune menu-support 1").out, "radio2,radio1,Radio3\n");
	}
}

INSTANTIATE_BACKENDS(ConsoleTest);
