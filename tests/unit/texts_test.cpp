// The tests' texts against the program's own tables: a text changed on one
// side alone fails here by name, before any screen is compared.
#include "../support/texts.h"

#include "bridge/cli_commands.h"
#include "bridge/console_words.h"
#include "menu/menu.h"

#include <gtest/gtest.h>

#include <iterator>
#include <string>

// Holds the texts that the tests expect against what the program's functions return, so that the
// two cannot drift apart. One test runs two table-driven helpers, for commands and for level
// dialogs, and then feeds a console warning to the line judge. The trace names the entry that
// differs. A fatal check leaves only the helper it stands in, so the test still goes on to its
// later parts.
static void expect_command_texts()
{
	struct Case {
		enum CliCommand command;
		const char *name;
		const std::string &text;
	} const cases[] = {
		{ CLI_CONFIG_QUERY, "CONFIG", CONFIG },
		{ CLI_ACTIVE_DEVICE, "ACTIVE", ACTIVE },
		{ CLI_DEVICE_LIST, "LIST", LIST },
		{ CLI_AUTO_RX_NOISE, "AUTO_RX_NOISE", AUTO_RX_NOISE },
		{ CLI_LEVEL_DISPLAY, "LEVEL_DISPLAY", LEVEL_DISPLAY },
		{ CLI_RX_VOICE, "RX_VOICE", RX_VOICE },
		{ CLI_AUTO_RX_CTCSS, "AUTO_RX_CTCSS", AUTO_RX_CTCSS },
		{ CLI_SQUELCH, "SQUELCH", SQUELCH },
		{ CLI_TX_VOICE, "TX_VOICE", TX_VOICE },
		{ CLI_TX_VOICE_TONE, "TX_VOICE_TONE", TX_VOICE_TONE },
		{ CLI_TX_CTCSS, "TX_CTCSS", TX_CTCSS },
		{ CLI_TX_CTCSS_TONE, "TX_CTCSS_TONE", TX_CTCSS_TONE },
		{ CLI_AUTO_RX_VOICE, "AUTO_RX_VOICE", AUTO_RX_VOICE },
		{ CLI_PRINT_PARAMS, "PRINT_PARAMS", PRINT_PARAMS },
		{ CLI_WRITE_PARAMS, "WRITE_PARAMS", WRITE_PARAMS },
	};
	bool named[CLI_COMMAND_COUNT] = {};

	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		// The range is settled before the command is used as an index into named.
		ASSERT_GE(c.command, 0);
		ASSERT_LT(c.command, CLI_COMMAND_COUNT);
		// With no command named twice and each in range, the size check after the loop proves that
		// the table covers every value below CLI_COMMAND_COUNT.
		EXPECT_FALSE(named[c.command]) << "named twice";
		named[c.command] = true;
		const char *text = cli_command_text(c.command);
		ASSERT_NE(text, nullptr);
		// One side is a std::string, so this compares characters and not addresses; a null pointer
		// must be ruled out first.
		EXPECT_EQ(text, c.text);
	}
	// A command the program gained has its text here too.
	EXPECT_EQ(std::size(cases), (size_t)CLI_COMMAND_COUNT);
}

static void expect_level_dialog_texts()
{
	struct Case {
		char item;
		const std::string &prompt, &unchanged, &entry_error;
	} const cases[] = {
		{ '3', RX_VOICE_PROMPT, RX_VOICE_NOT_CHANGED, RX_VOICE_BAD_ENTRY },
		{ '5', SQUELCH_PROMPT, SQUELCH_NOT_CHANGED, SQUELCH_BAD_ENTRY },
		{ '6', TX_VOICE_PROMPT, TX_VOICE_NOT_CHANGED, TX_VOICE_BAD_ENTRY },
		{ '8', TX_CTCSS_PROMPT, TX_CTCSS_NOT_CHANGED, TX_CTCSS_BAD_ENTRY },
	};

	for (const Case &c : cases) {
		SCOPED_TRACE(std::string("item ") + c.item);
		struct LevelDialogTexts t = level_dialog_texts(c.item);

		// All three pointers are checked before the first comparison, because comparing a
		// std::string with a null pointer is undefined.
		ASSERT_NE(t.prompt, nullptr);
		ASSERT_NE(t.unchanged, nullptr);
		ASSERT_NE(t.entry_error, nullptr);
		EXPECT_EQ(t.prompt, c.prompt);
		EXPECT_EQ(t.unchanged, c.unchanged);
		EXPECT_EQ(t.entry_error, c.entry_error);
	}
}

TEST(Texts, AreThoseOfTheProgramsTables)
{
	{
		SCOPED_TRACE("command texts");
		expect_command_texts();
	}
	{
		SCOPED_TRACE("level dialogs");
		expect_level_dialog_texts();
	}
	// The console warning the tests give is one the program passes over,
	// even as the console's last line.
	struct LineJudge j;

	line_judge_start(&j);
	for (char c : NO_CONFIG)
		line_judge_byte(&j, c);
	int shape = line_judge_end(&j, 1);
	// A shape of -1 must stop the test here, before it is passed on to console_shape_kind.
	ASSERT_NE(shape, -1) << NO_CONFIG;
	EXPECT_EQ(console_shape_kind(shape), OWN_WARNING) << NO_CONFIG;
}
