// The remote-console command texts: one table, and the two texts that carry a value.
#include "cli_commands.h"

#include <stdio.h>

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

int format_level_command(char *buf, size_t size, enum CliCommand command,
    int level)
{
	int n;

	if (level < LEVEL_MIN || level > LEVEL_MAX || size == 0)
		return -1;
	n = snprintf(buf, size, "%s%d", command_texts[command], level);
	return n < 0 || (size_t)n >= size ? -1 : 0;
}

int format_active_command(char *buf, size_t size, const char *name)
{
	if (size == 0)
		return -1;
	// A long name is cut, as the entry buffer it shares allows no more.
	return snprintf(buf, size, "tarv active %s", name) < 0 ? -1 : 0;
}
