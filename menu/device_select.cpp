// Device selection: list the driver's devices, sorted and numbered, and make one active.
#include "menu.h"
#include "menu_helpers.h"

#include "../bridge/cli_commands.h"
#include "../bridge/cli_reply.h"
#include "judge.h"

#include <stdio.h>

enum { SELECTION_BUF_SIZE = 100, SELECTION_READ_LIMIT = 99,
	ACTIVE_COMMAND_SIZE = 99 };

// Reads the device-list reply; -1 for an empty text or one of the
// console's own complaints, which the menu survives.
static int query_device_list(char reply[REPLY_BUF_SIZE])
{
	int count = query_reply_line(CLI_DEVICE_LIST, reply);

	if (reply[0] == '\0' || classify_server_answer(reply) != ANSWER_OTHER) {
		fputs("Error parsing Tarv device information\n", stderr);
		report_server_reply(reply, count);
		return -1;
	}
	return 0;
}

static void list_devices(const struct DeviceTable *table)
{
	puts("Please select from the following Tarv devices:");
	for (int i = 0; i < table->count; i++)
		printf("%d) Device [%s]\n", i + 1, table->names[i]);
	puts("0) Exit Selection");
}

void select_device(void)
{
	char reply[REPLY_BUF_SIZE], line[SELECTION_BUF_SIZE];
	struct DeviceTable table;
	int number;

	puts("");
	if (relay_cli_command(cli_command_text(CLI_ACTIVE_DEVICE)) != 0)
		return;
	if (query_device_list(reply) == -1)
		return;
	split_device_list(reply, &table);
	sort_device_table(&table);
	list_devices(&table);
	number = judge_device_number(prompt_line("Enter make your selection now: ",
	    line, SELECTION_READ_LIMIT), table.count);
	if (number == DEVICE_ENTRY_ERROR) {
		puts("Entry Error, Tarv device not changed");
		return;
	}
	if (number == 0) {
		puts("Tarv device not changed");
		return;
	}
	// The command text takes the entry buffer's place, cut to 98 characters.
	format_active_command(line, ACTIVE_COMMAND_SIZE, table.names[number - 1]);
	relay_cli_command(line);
}
