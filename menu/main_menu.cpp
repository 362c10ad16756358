// The main loop: configuration query, active device, the menu and one choice
// per pass; and every end of the program but a failed screen's.
#include "menu.h"

#include "../bridge/bridge.h"
#include "judge.h"
#include "unsaved.h"

#include <stdio.h>

enum { CHOICE_BUF_SIZE = 255, MENU_LINE_SIZE = 128 };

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
		console_error("Error parsing device parameters\n");
		report_server_reply(reply.line, reply.count);
		return -1;
	}
	return 0;
}

// One menu line, or the "does not apply" line when the item does not.
static void item_line(char item, int applies, const char *text)
{
	char line[MENU_LINE_SIZE];

	snprintf(line, sizeof(line), "%c) %s\n", item, applies ? text : does_not_apply);
	console_text(line);
}

static const char *tone_state(int test_tone_enabled)
{
	return test_tone_enabled ? "Enabled" : "Disabled";
}

static void show_menu(const struct DeviceConfig *config, int tone)
{
	int rx = config->rx_tuning_applies != 0;
	char line[MENU_LINE_SIZE];

	console_line("1) Select Tarv device");
	item_line('2', rx, "Auto-Detect Rx Noise Level Value (with no carrier)");
	console_line("3) Set Rx Voice Level (using display)");
	item_line('4', rx, "Auto-Detect Rx CTCSS Level Value (with carrier + CTCSS)");
	item_line('5', rx, "Set Rx Squelch Level");
	console_line(tone ? "6) Set Transmit Voice Level and send test tone (no CTCSS)"
	    : "6) Set Transmit Voice Level");
	item_line('8', config->tx_ctcss_applies != 0, tone ?
	    "Set Transmit CTCSS Level and send CTCSS tone" :
	    "Set Transmit CTCSS Level");
	item_line('9', rx, "Auto-Detect Rx Voice Level Value (with carrier + 1KHz @ 3KHz Dev)");
	console_line("P) Print Current Parameter Values");
	snprintf(line, sizeof(line), "T) Toggle Transmit Test Tone/Keying (currently %s)\n",
	    tone_state(tone));
	console_text(line);
	console_line("W) Write (Save) Current Parameter Values");
	console_line("0) Exit Menu");
}

// Relays one item's command; -1 when it failed to start or its wait
// failed: the program cannot go on without it.
static int relay_item(enum CliCommand command, enum DriverHeard *heard)
{
	return relay_to_driver(cli_command_text(command), heard);
}

// An auto-detection: the driver stores the level it found. One that printed
// nothing may run on in the server, as the console gives up after a minute
// of silence; only a console's complaint says it never got there.
static int detect(enum CliCommand command)
{
	enum DriverHeard heard;

	if (relay_item(command, &heard) == -1)
		return -1;
	if (heard != DRIVER_COMPLAINED)
		note_parameters_changed();
	return 0;
}

// Carries out one judged choice other than '0'; -1 when the program
// cannot go on.
static int act_on_choice(int choice, const struct DeviceConfig *config,
    int *tone)
{
	int rx = config->rx_tuning_applies != 0;
	enum DriverHeard heard;

	switch (choice) {
	case '1':
		return select_device();
	case '2':
		if (rx)
			return detect(CLI_AUTO_RX_NOISE);
		break;
	case '3':
		rx_voice_dialog();
		break;
	case '4':
		if (rx)
			return detect(CLI_AUTO_RX_CTCSS);
		break;
	case '5':
		if (rx)
			squelch_dialog();
		break;
	case '6':
		tx_voice_dialog(*tone);
		break;
	case '8':
		if (config->tx_ctcss_applies)
			tx_ctcss_dialog(*tone);
		break;
	case '9':
		if (rx)
			return detect(CLI_AUTO_RX_VOICE);
		break;
	case 'P':
		return relay_item(CLI_PRINT_PARAMS, &heard);
	case 'T': {
		char line[MENU_LINE_SIZE];

		*tone = !*tone;
		snprintf(line, sizeof(line), "Transmit Test Tone/Keying is now %s\n",
		    tone_state(*tone));
		console_text(line);
		break;
	}
	case 'W':
		if (relay_item(CLI_WRITE_PARAMS, &heard) == -1)
			return -1;
		// A W that never reached the driver saved nothing.
		if (heard == DRIVER_HEARD)
			note_parameters_saved();
		break;
	default:
		console_line("Invalid Entry, try again");
		break;
	}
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
		console_line("");
		if (relay_to_driver(cli_command_text(CLI_ACTIVE_DEVICE), NULL) != 0)
			end_run(EXIT_DRIVER_FAILED);
		show_menu(&config, tone);
		enum LineStatus read = prompt_line("\nPlease enter your selection now: ",
		    line, sizeof(line));
		// A read that failed, here or at any prompt or showing before,
		// is no leaving: it was told, and a script must see it.
		if (read == LINE_NO_INPUT && operator_input_failed())
			end_run(EXIT_INPUT_FAILED);
		if (read == LINE_NO_INPUT)
			leave_menu();
		// A line too long, holding a NUL or never ended is one invalid
		// entry, all of it.
		int choice = read == LINE_READ ? judge_menu_choice(line) : CHOICE_INVALID;
		if (choice == '0')
			leave_menu();
		if (act_on_choice(choice, &config, &tone) == -1)
			end_run(EXIT_DRIVER_FAILED);
	}
}
