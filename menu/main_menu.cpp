// The main loop: configuration query, active device, the menu and one choice
// per pass; and every end of the program but a failed screen's.
#include "menu.h"

#include "../bridge/bridge.h"
#include "judge.h"
#include "unsaved.h"

#include <stdio.h>

enum { CHOICE_BUF_SIZE = 255, MENU_LINE_SIZE = 128 };

const char menu_prompt[] = "\nPlease enter your selection now: ";

static const char does_not_apply[] = "Does not apply to this Tarv device configuration";

// Ends the run with status. A console whose showing was cut short still
// gets to send its command before the program is gone.
[[noreturn]] static void end_run(int status)
{
	bridge_end(status);
}

// Every end with status 0: the operator left, or input ended. Parameters
// changed and not saved are lost at the server's next restart: say so first.
[[noreturn]] static void leave_menu(void)
{
	// What was sent and not yet answered is heard out first, bounded.
	wait_for_verdicts();
	note_unsaved_parameters();
	end_run(EXIT_LEFT);
}

// Asks the driver for the active device's configuration; -1, told, when
// that fails.
static int query_config(struct DeviceConfig *config)
{
	struct QueryReply reply;

	if (run_cli_query(CLI_CONFIG_QUERY, &reply) != QUERY_ANSWERED)
		return -1;
	if (parse_device_config(reply.line, config) == -1) {
		screen_error("Error parsing device parameters\n");
		report_server_reply(reply.line, reply.count);
		return -1;
	}
	return 0;
}

// The test tone's state as the menu names it, in item T's line and in
// its toggle's message.
#define TONE_ENABLED "Enabled"
#define TONE_DISABLED "Disabled"
#define TONE_TOGGLE_TEXT "Toggle Transmit Test Tone/Keying (currently "

static const char *tone_state(int test_tone_enabled)
{
	return test_tone_enabled ? TONE_ENABLED : TONE_DISABLED;
}

// Relays one item's command, and notes it in the book as entry; -1 when it
// failed to start or its wait failed: the program cannot go on without it.
static int relay_item(enum CliCommand command, enum BookEntry entry)
{
	const char *text = cli_command_text(command);
	struct Relayed relayed;

	if (relay_to_driver(text, &relayed) == -1)
		return -1;
	note_relayed(entry, text, &relayed);
	return 0;
}

// An auto-detection: the driver stores the level it found. One that printed
// nothing may run on in the server, as the console gives up after a minute
// of silence; only a console's complaint says it never got there.
static int detect(enum CliCommand command)
{
	return relay_item(command, BOOK_DETECTION);
}

// The items' actions, one for each row of the menu below. Each gets the
// test tone's state, and returns -1 when the program cannot go on.
static int act_select_device(int *)
{
	return select_device();
}

static int act_detect_rx_noise(int *)
{
	return detect(CLI_AUTO_RX_NOISE);
}

static int act_rx_voice(int *)
{
	rx_voice_dialog();
	return 0;
}

static int act_detect_rx_ctcss(int *)
{
	return detect(CLI_AUTO_RX_CTCSS);
}

static int act_squelch(int *)
{
	squelch_dialog();
	return 0;
}

static int act_tx_voice(int *tone)
{
	tx_voice_dialog(*tone);
	return 0;
}

static int act_tx_ctcss(int *tone)
{
	tx_ctcss_dialog(*tone);
	return 0;
}

static int act_detect_rx_voice(int *)
{
	return detect(CLI_AUTO_RX_VOICE);
}

static int act_print(int *)
{
	return relay_to_driver(cli_command_text(CLI_PRINT_PARAMS), NULL);
}

static int act_toggle_tone(int *tone)
{
	char line[MENU_LINE_SIZE];

	*tone = !*tone;
	snprintf(line, sizeof(line), "Transmit Test Tone/Keying is now %s\n",
	    tone_state(*tone));
	screen_text(line);
	return 0;
}

static int act_write(int *)
{
	return relay_item(CLI_WRITE_PARAMS, BOOK_SAVE);
}

static int act_leave(int *)
{
	leave_menu();
}

// Which devices an item applies to; on any other it shows does_not_apply
// and its choice does nothing.
enum ItemApplies { APPLIES_ALWAYS, APPLIES_RX_TUNING, APPLIES_TX_CTCSS };

// One item of the menu: its text, and its text with the test tone on (NULL:
// the same); its action; the devices it applies to; its key, upper case.
struct MenuItem {
	const char *text;
	const char *tone_text;
	int (*act)(int *tone);
	enum ItemApplies applies;
	char key;
};

// The menu, in the order it is shown. A choice added to the menu is one
// more row here.
static constexpr struct MenuItem menu_items[] = {
	{ "Select Tarv device", NULL, act_select_device, APPLIES_ALWAYS, '1' },
	{ "Auto-Detect Rx Noise Level Value (with no carrier)", NULL,
	    act_detect_rx_noise, APPLIES_RX_TUNING, '2' },
	{ "Set Rx Voice Level (using display)", NULL, act_rx_voice,
	    APPLIES_ALWAYS, '3' },
	{ "Auto-Detect Rx CTCSS Level Value (with carrier + CTCSS)", NULL,
	    act_detect_rx_ctcss, APPLIES_RX_TUNING, '4' },
	{ "Set Rx Squelch Level", NULL, act_squelch, APPLIES_RX_TUNING, '5' },
	{ "Set Transmit Voice Level",
	    "Set Transmit Voice Level and send test tone (no CTCSS)",
	    act_tx_voice, APPLIES_ALWAYS, '6' },
	{ "Set Transmit CTCSS Level",
	    "Set Transmit CTCSS Level and send CTCSS tone",
	    act_tx_ctcss, APPLIES_TX_CTCSS, '8' },
	{ "Auto-Detect Rx Voice Level Value (with carrier + 1KHz @ 3KHz Dev)",
	    NULL, act_detect_rx_voice, APPLIES_RX_TUNING, '9' },
	{ "Print Current Parameter Values", NULL, act_print, APPLIES_ALWAYS, 'P' },
	{ TONE_TOGGLE_TEXT TONE_DISABLED ")", TONE_TOGGLE_TEXT TONE_ENABLED ")",
	    act_toggle_tone, APPLIES_ALWAYS, 'T' },
	{ "Write (Save) Current Parameter Values", NULL, act_write,
	    APPLIES_ALWAYS, 'W' },
	{ "Exit Menu", NULL, act_leave, APPLIES_ALWAYS, '0' },
};

enum { MENU_ITEM_COUNT = sizeof(menu_items) / sizeof(menu_items[0]) };

// The table's keys as one string, for the judge of a choice line.
struct MenuKeys {
	char keys[MENU_ITEM_COUNT + 1];
};

static constexpr struct MenuKeys keys_of_menu(void)
{
	struct MenuKeys k = {};

	for (int i = 0; i < MENU_ITEM_COUNT; i++)
		k.keys[i] = menu_items[i].key;
	k.keys[MENU_ITEM_COUNT] = '\0';
	return k;
}

static constexpr struct MenuKeys menu_keys_table = keys_of_menu();

// A key is shown and typed as one character; a lower-case letter would be
// judged as its upper case, and two rows with one key would hide one.
static constexpr int keys_are_usable(void)
{
	for (int i = 0; i < MENU_ITEM_COUNT; i++) {
		char key = menu_items[i].key;

		if (key <= ' ' || key > '~' || (key >= 'a' && key <= 'z'))
			return 0;
		for (int j = i + 1; j < MENU_ITEM_COUNT; j++)
			if (menu_items[j].key == key)
				return 0;
	}
	return 1;
}
static_assert(keys_are_usable(), "menu keys: printable, upper case, each once");

// Each line, "K) ", its text and its line end, fits MENU_LINE_SIZE with its
// NUL: snprintf would cut a longer one silently, line end and all.
static constexpr int fits_menu_line(const char *text)
{
	int n = 0;

	while (text[n] != '\0')
		n++;
	return 3 + n + 1 < MENU_LINE_SIZE;
}

static constexpr int texts_fit(void)
{
	for (int i = 0; i < MENU_ITEM_COUNT; i++) {
		const char *tone_text = menu_items[i].tone_text;

		if (!fits_menu_line(menu_items[i].text) ||
		    (tone_text != NULL && !fits_menu_line(tone_text)))
			return 0;
	}
	return 1;
}
static_assert(texts_fit() && 3 + sizeof(does_not_apply) < MENU_LINE_SIZE,
    "menu item texts: each line within MENU_LINE_SIZE");

const char *menu_keys(void)
{
	return menu_keys_table.keys;
}

static int item_applies(const struct MenuItem *item,
    const struct DeviceConfig *config)
{
	switch (item->applies) {
	case APPLIES_RX_TUNING:
		return config->rx_tuning_applies != 0;
	case APPLIES_TX_CTCSS:
		return config->tx_ctcss_applies != 0;
	case APPLIES_ALWAYS:
		break;
	}
	return 1;
}

// The item's line, or the "does not apply" line when the item does not.
int menu_item_line(int place, const struct DeviceConfig *config, int tone,
    char *line, int size)
{
	if (place < 0 || place >= MENU_ITEM_COUNT)
		return 0;
	const struct MenuItem &item = menu_items[place];
	const char *text = tone && item.tone_text != NULL ?
	    item.tone_text : item.text;
	int n = snprintf(line, (size_t)size, "%c) %s\n", item.key,
	    item_applies(&item, config) ? text : does_not_apply);

	return n < size ? n : -1;
}

static void show_menu(const struct DeviceConfig *config, int tone)
{
	char line[MENU_LINE_SIZE];

	for (int i = 0; i < MENU_ITEM_COUNT; i++) {
		menu_item_line(i, config, tone, line, sizeof(line));
		screen_text(line);
	}
}

// Carries out one judged choice through its row; an item that does not
// apply does nothing. -1 when the program cannot go on.
static int act_on_choice(int choice, const struct DeviceConfig *config,
    int *tone)
{
	for (int i = 0; i < MENU_ITEM_COUNT; i++) {
		const struct MenuItem *item = &menu_items[i];

		if (item->key == choice)
			return item_applies(item, config) ? item->act(tone) : 0;
	}
	screen_line("Invalid Entry, try again");
	return 0;
}

void run_main_menu(void)
{
	struct DeviceConfig config = { 0, 0, 0 };
	char line[CHOICE_BUF_SIZE];
	int tone = 0;

	if (bridge_start() == -1)
		end_run(EXIT_START_FAILED);
	for (;;) {
		if (query_config(&config) == -1)
			end_run(EXIT_DRIVER_FAILED);
		screen_line("");
		if (relay_to_driver(cli_command_text(CLI_ACTIVE_DEVICE), NULL) != 0)
			end_run(EXIT_DRIVER_FAILED);
		show_menu(&config, tone);
		enum LineStatus read = prompt_line(menu_prompt, line, sizeof(line));
		// A read that failed, here or at any prompt or showing before,
		// is no leaving: it was told, and a script must see it.
		if (read == LINE_NO_INPUT && operator_input_failed())
			end_run(EXIT_INPUT_FAILED);
		if (read == LINE_NO_INPUT)
			leave_menu();
		// A line too long, holding a NUL or never ended is one invalid
		// entry, all of it.
		int choice = read == LINE_READ ?
		    judge_menu_choice(line, menu_keys()) : CHOICE_INVALID;
		if (act_on_choice(choice, &config, &tone) == -1)
			end_run(EXIT_DRIVER_FAILED);
	}
}
