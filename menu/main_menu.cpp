// The main loop: configuration query, active device, the menu and one choice per pass.
#include "menu.h"
#include "menu_helpers.h"

#include "../bridge/cli_commands.h"
#include "../bridge/cli_launch.h"
#include "../bridge/cli_query.h"
#include "../bridge/cli_reply.h"
#include "../bridge/console_output.h"
#include "../bridge/cut_console.h"
#include "../bridge/sys_message.h"
#include "judge.h"

#include <stdio.h>
#include <stdlib.h>

enum { CHOICE_BUF_SIZE = 255, MENU_LINE_SIZE = 128 };

static const char does_not_apply[] = "Does not apply to this Tarv device configuration";

// Asks the driver for the active device's configuration; ends the program
// when that fails.
static void query_config(struct DeviceConfig *config)
{
	struct QueryReply reply;

	if (run_cli_query(CLI_CONFIG_QUERY, &reply) != QUERY_ANSWERED)
		exit(EXIT_DRIVER_FAILED);
	if (parse_device_config(reply.line, config) == -1) {
		console_error("Error parsing device parameters\n");
		report_server_reply(reply.line, reply.count);
		exit(EXIT_DRIVER_FAILED);
	}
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

// Relays one item's command; the program cannot go on without it.
static enum DriverHeard relay_or_die(enum CliCommand command)
{
	enum DriverHeard heard;

	if (relay_to_driver(cli_command_text(command), &heard) != 0)
		exit(EXIT_DRIVER_FAILED);
	return heard;
}

// An auto-detection: the driver stores the level it found. One that printed
// nothing may run on in the server, as the console gives up after a minute
// of silence; only a console's complaint says it never got there.
static void detect(enum CliCommand command)
{
	if (relay_or_die(command) != DRIVER_COMPLAINED)
		note_parameters_changed();
}

// Carries out one judged choice other than '0'.
static void act_on_choice(int choice, const struct DeviceConfig *config,
    int *tone)
{
	int rx = config->rx_tuning_applies != 0;

	switch (choice) {
	case '1':
		if (select_device() == -1)
			exit(EXIT_DRIVER_FAILED);
		break;
	case '2':
		if (rx)
			detect(CLI_AUTO_RX_NOISE);
		break;
	case '3':
		rx_voice_dialog();
		break;
	case '4':
		if (rx)
			detect(CLI_AUTO_RX_CTCSS);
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
			detect(CLI_AUTO_RX_VOICE);
		break;
	case 'P':
		relay_or_die(CLI_PRINT_PARAMS);
		break;
	case 'T': {
		char line[MENU_LINE_SIZE];

		*tone = !*tone;
		snprintf(line, sizeof(line), "Transmit Test Tone/Keying is now %s\n",
		    tone_state(*tone));
		console_text(line);
		break;
	}
	case 'W':
		// A W that never reached the driver saved nothing.
		if (relay_or_die(CLI_WRITE_PARAMS) == DRIVER_HEARD)
			note_parameters_saved();
		break;
	default:
		console_line("Invalid Entry, try again");
		break;
	}
}

void run_main_menu(void)
{
	struct DeviceConfig config = { 0, 0, 0 };
	char line[CHOICE_BUF_SIZE];
	int tone = 0;

	if (claim_standard_fds() == -1) {
		sys_message("Error: cannot open /dev/null");
		exit(EXIT_DRIVER_FAILED);
	}
	if (console_output_init() == -1) {
		sys_message("Error: cannot ignore SIGPIPE and SIGXFSZ");
		exit(EXIT_DRIVER_FAILED);
	}
	if (install_child_reaper() == -1) {
		sys_message("Error: cannot install the child handler");
		exit(EXIT_DRIVER_FAILED);
	}
	// A command cut short just before the end still reaches the server
	// before the program is gone.
	atexit(cut_console_at_end);
	for (;;) {
		query_config(&config);
		console_line("");
		if (relay_cli_command(cli_command_text(CLI_ACTIVE_DEVICE)) != 0)
			exit(EXIT_LEFT);
		show_menu(&config, tone);
		enum LineStatus read = prompt_line("\nPlease enter your selection now: ",
		    line, sizeof(line));
		if (read == LINE_NO_INPUT)
			leave_menu();
		// A line too long, holding a NUL or never ended is one invalid
		// entry, all of it.
		int choice = read == LINE_READ ? judge_menu_choice(line) : CHOICE_INVALID;
		if (choice == '0')
			leave_menu();
		act_on_choice(choice, &config, &tone);
	}
}
