// The remote-console command texts: one table, and the two texts that carry a value.
#include "cli_commands.h"

#include <stdio.h>
#include <string.h>

static const char *const command_texts[CLI_COMMAND_COUNT] = {
	"tarv tune menu-support 0",
	"tarv active",
	"tarv tune menu-support 1",
	"tarv tune menu-support a",
	"tarv tune menu-support b",
	"tarv tune menu-support c",
	"tarv tune menu-support d",
	"tarv tune menu-support e",
	"tarv tune menu-support f",
	"tarv tune menu-support fK",
	"tarv tune menu-support h",
	"tarv tune menu-support hK",
	"tarv tune menu-support i",
	"tarv tune menu-support 2",
	"tarv tune menu-support j",
};

const char *cli_command_text(enum CliCommand command)
{
	return command_texts[command];
}

void format_level_command(char buf[LEVEL_COMMAND_SIZE], enum CliCommand command,
    int level)
{
	snprintf(buf, LEVEL_COMMAND_SIZE, "%s%d", command_texts[command], level);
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
	const char *head = command_texts[CLI_ACTIVE_DEVICE];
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
