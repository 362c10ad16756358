// The level entry dialogs: show a level, read a new one from 0 to 999, send it.
#include "menu.h"

#include "../bridge/bridge.h"
#include "judge.h"
#include "unsaved.h"

#include <stdio.h>

enum { ENTRY_BUF_SIZE = 100, ENTRY_READ_LIMIT = 99 };

// What one level dialog says and sends; the receive voice dialog differs
// only in looping around the level display.
struct LevelDialog {
	enum CliCommand command;	// alone shows the level; with one appended, sets it
	enum CliCommand tone_command;	// the same, keying the tone; CLI_NONE: no tone
	const char *prompt;
	const char *unchanged;
	const char *entry_error;
};

static const struct LevelDialog rx_voice = {
	CLI_RX_VOICE, CLI_NONE,
	"Enter new value (0-999, or CR for none): ",
	"Rx voice setting not changed",
	"Entry Error, Rx voice setting not changed",
};

static const struct LevelDialog squelch = {
	CLI_SQUELCH, CLI_NONE,
	"Enter new Squelch setting (0-999, or C/R for none): ",
	"Rx Squelch Level setting not changed",
	"Entry Error, Rx Squelch Level setting not changed",
};

static const struct LevelDialog tx_voice = {
	CLI_TX_VOICE, CLI_TX_VOICE_TONE,
	"Enter new Tx Voice Level setting (0-999, or C/R for none): ",
	"Tx Voice Level setting not changed",
	"Entry Error, Tx Voice Level setting not changed",
};

static const struct LevelDialog tx_ctcss = {
	CLI_TX_CTCSS, CLI_TX_CTCSS_TONE,
	"Enter new Tx CTCSS Modulation Level setting (0-999, or C/R for none): ",
	"Tx CTCSS Modulation Level setting not changed",
	"Entry Error, Tx CTCSS Modulation Level setting not changed",
};

// Prompts and judges one entry: a level, LEVEL_NO_VALUE, LEVEL_ENTRY_ERROR
// or LEVEL_NO_INPUT.
static int read_level(const struct LevelDialog *d)
{
	char entry[ENTRY_BUF_SIZE];

	switch (prompt_line(d->prompt, entry, ENTRY_READ_LIMIT)) {
	case LINE_READ:
		return judge_level_entry(entry);
	case LINE_NO_INPUT:
	case LINE_UNENDED:
		return LEVEL_NO_INPUT;
	case LINE_TOO_LONG:
	case LINE_HAS_NUL:
		break;
	}
	// Never a value, and never an empty line that would key the tone.
	return LEVEL_ENTRY_ERROR;
}

// Relays the command's text with the level appended; one that did not get
// through changed nothing.
static int send_level(enum CliCommand command, int level)
{
	char text[LEVEL_COMMAND_SIZE];
	struct Relayed relayed;

	format_level_command(text, command, level);
	if (relay_to_driver(text, &relayed) != 0)
		return -1;
	note_relayed(BOOK_LEVEL, text, &relayed);
	return 0;
}

// The once-through dialog of items 5, 6 and 8. With the test tone on, the
// transmit dialogs key the tone even when an empty line gives no new level,
// but never at end of input.
static void run_level_dialog(const struct LevelDialog *d, int tone)
{
	int keyed = tone && d->tone_command != CLI_NONE;
	int level;

	if (relay_to_driver(cli_command_text(d->command), NULL) != 0)
		return;
	level = read_level(d);
	if (level == LEVEL_NO_VALUE || level == LEVEL_NO_INPUT) {
		screen_line(d->unchanged);
		if (keyed && level == LEVEL_NO_VALUE)
			relay_to_driver(cli_command_text(d->tone_command), NULL);
	} else if (level == LEVEL_ENTRY_ERROR) {
		screen_line(d->entry_error);
	} else {
		send_level(keyed ? d->tone_command : d->command, level);
	}
}

void rx_voice_dialog(void)
{
	for (;;) {
		int level;

		if (relay_to_driver(cli_command_text(CLI_LEVEL_DISPLAY), NULL) != 0 ||
		    relay_to_driver(cli_command_text(rx_voice.command), NULL) != 0)
			return;
		level = read_level(&rx_voice);
		if (level == LEVEL_NO_VALUE || level == LEVEL_NO_INPUT) {
			screen_line(rx_voice.unchanged);
			return;
		}
		if (level == LEVEL_ENTRY_ERROR)
			screen_line(rx_voice.entry_error);
		else if (send_level(rx_voice.command, level) != 0)
			return;
	}
}

void squelch_dialog(void)
{
	run_level_dialog(&squelch, 0);
}

void tx_voice_dialog(int test_tone_enabled)
{
	run_level_dialog(&tx_voice, test_tone_enabled);
}

void tx_ctcss_dialog(int test_tone_enabled)
{
	run_level_dialog(&tx_ctcss, test_tone_enabled);
}

struct LevelDialogTexts level_dialog_texts(char item)
{
	const struct LevelDialog *d = item == '3' ? &rx_voice :
	    item == '5' ? &squelch : item == '6' ? &tx_voice :
	    item == '8' ? &tx_ctcss : NULL;

	if (d == NULL)
		return { NULL, NULL, NULL };
	return { d->prompt, d->unchanged, d->entry_error };
}
