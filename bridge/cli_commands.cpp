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

void format_level_command(char buf[LEVEL_COMMAND_SIZE], enum CliCommand command,
    int level)
{
	snprintf(buf, LEVEL_COMMAND_SIZE, "%s%d", command_texts[command], level);
}

void format_active_command(char *buf, size_t size, const char *name)
{
	// A long name is cut, as the entry buffer it shares allows no more.
	snprintf(buf, size, "%s %s", command_texts[CLI_ACTIVE_DEVICE], name);
}
