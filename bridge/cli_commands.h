// The fixed set of remote-console command texts, and the texts built from them.
#ifndef TARV_BRIDGE_CLI_COMMANDS_H
#define TARV_BRIDGE_CLI_COMMANDS_H

enum CliCommand {
	CLI_NONE = -1,		// no command, where a table has none to give
	CLI_CONFIG_QUERY,	// line: the active device's configuration
	CLI_ACTIVE_DEVICE,	// relay: which device is active
	CLI_DEVICE_LIST,	// line: the device names
	CLI_AUTO_RX_NOISE,	// item 2
	CLI_LEVEL_DISPLAY,	// item 3, the level display
	CLI_RX_VOICE,		// item 3, show or (with a level) set
	CLI_AUTO_RX_CTCSS,	// item 4
	CLI_SQUELCH,		// item 5
	CLI_TX_VOICE,		// item 6, test tone off
	CLI_TX_VOICE_TONE,	// item 6, test tone on
	CLI_TX_CTCSS,		// item 8, test tone off
	CLI_TX_CTCSS_TONE,	// item 8, test tone on
	CLI_AUTO_RX_VOICE,	// item 9
	CLI_PRINT_PARAMS,	// item P
	CLI_WRITE_PARAMS,	// item W
	CLI_COMMAND_COUNT
};

enum {
	LEVEL_MAX = 999,	// levels run from 0 to this
	LEVEL_COMMAND_SIZE = 32,	// the longest text with a level, "...hK999", fits
	// The longest text the server's console takes: it reads "cli quit
	// after ", the text and a NUL in one buffer of 512 bytes.
	CLI_TEXT_MAX = 512 - 15 - 1,
	CLI_TEXT_SIZE = CLI_TEXT_MAX + 1
};

// The fixed text of a command.
const char *cli_command_text(enum CliCommand command);

// Writes the command's text followed by a level (0 to LEVEL_MAX, as the
// entry judge allows) in plain decimal.
void format_level_command(char buf[LEVEL_COMMAND_SIZE], enum CliCommand command,
    int level);

// Writes "tarv active NAME" so that the console's parser gives NAME back as
// one word, unchanged; -1 when that text would not fit CLI_TEXT_MAX.
int format_active_command(char buf[CLI_TEXT_SIZE], const char *name);

#endif
