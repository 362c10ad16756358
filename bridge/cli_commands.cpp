// The remote-console command texts: one table, and the two texts that carry a value.
#include "cli_commands.h"

#include <stdio.h>
#include <string.h>

// Each text beside its command. The checks below hold the table to the
// enum's order, entry by entry, so that a command indexes its own text.
struct CommandText {
	enum CliCommand command;
	const char *text;
};

static constexpr struct CommandText command_texts[] = {
	{ CLI_CONFIG_QUERY,	"tarv tune menu-support 0" },
	{ CLI_ACTIVE_DEVICE,	"tarv active" },
	{ CLI_DEVICE_LIST,	"tarv tune menu-support 1" },
	{ CLI_AUTO_RX_NOISE,	"tarv tune menu-support a" },
	{ CLI_LEVEL_DISPLAY,	"tarv tune menu-support b" },
	{ CLI_RX_VOICE,		"tarv tune menu-support c" },
	{ CLI_AUTO_RX_CTCSS,	"tarv tune menu-support d" },
	{ CLI_SQUELCH,		"tarv tune menu-support e" },
	{ CLI_TX_VOICE,		"tarv tune menu-support f" },
	{ CLI_TX_VOICE_TONE,	"tarv tune menu-support fK" },
	{ CLI_TX_CTCSS,		"tarv tune menu-support h" },
	{ CLI_TX_CTCSS_TONE,	"tarv tune menu-support hK" },
	{ CLI_AUTO_RX_VOICE,	"tarv tune menu-support i" },
	{ CLI_PRINT_PARAMS,	"tarv tune menu-support 2" },
	{ CLI_WRITE_PARAMS,	"tarv tune menu-support j" },
};

static_assert(sizeof(command_texts) / sizeof(command_texts[0]) == CLI_COMMAND_COUNT,
    "every command has a text");

static constexpr int texts_in_command_order(void)
{
	for (int i = 0; i < CLI_COMMAND_COUNT; i++)
		if (command_texts[i].command != i)
			return 0;
	return 1;
}

static_assert(texts_in_command_order(), "each text stands at its command's place");

const char *cli_command_text(enum CliCommand command)
{
	return command_texts[command].text;
}

void format_level_command(char buf[LEVEL_COMMAND_SIZE], enum CliCommand command,
    int level)
{
	snprintf(buf, LEVEL_COMMAND_SIZE, "%s%d", command_texts[command].text, level);
}

// The console splits words at blanks and tabs, groups words in double
// quotes and takes the byte after a backslash as it is; an empty word
// exists only in quotes.
static int needs_quotes(const char *name)
{
	return *name == '\0' || strpbrk(name, " \t\"\\") != NULL;
}

int format_active_command(char buf[CLI_TEXT_SIZE], const char *name)
{
	const char *head = command_texts[CLI_ACTIVE_DEVICE].text;
	size_t len = strlen(head);

	if (!needs_quotes(name)) {
		int n = snprintf(buf, CLI_TEXT_SIZE, "%s %s", head, name);

		return n < CLI_TEXT_SIZE ? 0 : -1;
	}
	// Quoted, with a backslash before each quote and backslash inside.
	memcpy(buf, head, len);
	buf[len++] = ' ';
	buf[len++] = '"';
	for (const char *p = name; *p != '\0'; p++) {
		int escaped = *p == '"' || *p == '\\';

		// Room for this byte, its backslash and the closing quote.
		if (len + (size_t)escaped + 2 > CLI_TEXT_MAX)
			return -1;
		if (escaped)
			buf[len++] = '\\';
		buf[len++] = *p;
	}
	buf[len++] = '"';
	buf[len] = '\0';
	return 0;
}
