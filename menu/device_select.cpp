// Device selection: list the driver's devices, sorted and numbered, and make one active.
#include "menu.h"

#include "../bridge/bridge.h"
#include "judge.h"
#include "unsaved.h"

#include <stdio.h>
#include <string.h>

enum { SELECTION_BUF_SIZE = 100, SELECTION_READ_LIMIT = 99 };

// What the device-list query gave.
enum ListQuery {
	LIST_NAMES,		// reply holds the names
	LIST_UNUSABLE,		// an empty text or a console's complaint: told
	LIST_FAILED		// no reply: told, and the program cannot go on
};

// Reads the device-list reply; how much of the list it holds, the reply
// reader tells.
static enum ListQuery query_device_list(struct QueryReply *reply)
{
	if (run_cli_query(CLI_DEVICE_LIST, reply) != QUERY_ANSWERED)
		return LIST_FAILED;
	if (reply->line[0] == '\0' ||
	    classify_server_answer(reply->line) != ANSWER_OTHER) {
		screen_error("Error parsing Tarv device information\n");
		report_server_reply(reply->line, reply->count);
		return LIST_UNUSABLE;
	}
	return LIST_NAMES;
}

// Cuts the names out of the reply. A list cut at the line limit, or by a
// NUL, may end inside a name: that name is left out, and the operator told,
// so that no name shows that the driver does not have.
static void take_names(char reply[REPLY_BUF_SIZE], int count, enum ReplyCut cut,
    struct DeviceTable *table)
{
	size_t len = strlen(reply);
	int names = 1;

	if ((int)len < count) {
		screen_error("Warning: the Tarv device list holds a NUL byte at "
		    "character %d; the devices from there on are not shown\n",
		    (int)len + 1);
		cut = REPLY_CUT_IN_FIELD;
	} else if (cut != REPLY_WHOLE) {
		screen_error("Warning: the Tarv device list was cut at %d "
		    "characters; the devices after it are not shown\n", REPLY_MAX);
	}
	if (cut == REPLY_CUT_IN_FIELD) {
		char *last = strrchr(reply, ',');

		if (last == NULL) {
			table->count = 0;
			return;
		}
		*last = '\0';
	}
	for (const char *p = reply; (p = strchr(p, ',')) != NULL; p++)
		names++;
	if (names > DEVICE_TABLE_MAX)
		screen_error("Warning: the Tarv device list names %d devices; "
		    "only the first %d are shown\n", names, DEVICE_TABLE_MAX);
	split_device_list(reply, table);
}

// Every name escaped: the shown forms of two names always differ, and a
// name of printable bytes without a backslash shows as it stands.
static void list_devices(const struct DeviceTable *table)
{
	char shown[REPLY_BUF_SIZE * 4], line[sizeof(shown) + 32];

	screen_line("Please select from the following Tarv devices:");
	for (int i = 0; i < table->count; i++) {
		escape_text(table->names[i], shown);
		snprintf(line, sizeof(line), "%d) Device [%s]\n", i + 1, shown);
		screen_text(line);
	}
	screen_line("0) Exit Selection");
}

// Reads the operator's pick: a device number, 0, or DEVICE_ENTRY_ERROR.
static int read_selection(int count)
{
	char line[SELECTION_BUF_SIZE];

	switch (prompt_line("Enter make your selection now: ", line,
	    SELECTION_READ_LIMIT)) {
	case LINE_READ:
		return judge_device_number(line, count);
	case LINE_NO_INPUT:
	case LINE_UNENDED:
		return judge_device_number(NULL, count);
	case LINE_TOO_LONG:
	case LINE_HAS_NUL:
		break;
	}
	return DEVICE_ENTRY_ERROR;
}

int select_device(void)
{
	char command[CLI_TEXT_SIZE];
	struct QueryReply reply;
	struct DeviceTable table;
	struct Relayed relayed;
	int number;

	screen_line("");
	if (relay_to_driver(cli_command_text(CLI_ACTIVE_DEVICE), NULL) != 0)
		return 0;
	switch (query_device_list(&reply)) {
	case LIST_NAMES:
		break;
	case LIST_UNUSABLE:
		return 0;
	case LIST_FAILED:
		return -1;
	}
	take_names(reply.line, reply.count, reply.cut, &table);
	sort_device_table(&table);
	list_devices(&table);
	number = read_selection(table.count);
	if (number == DEVICE_ENTRY_ERROR) {
		screen_line("Entry Error, Tarv device not changed");
		return 0;
	}
	if (number == 0) {
		screen_line("Tarv device not changed");
		return 0;
	}
	// The name goes whole or not at all: a cut name could pick another.
	if (format_active_command(command, table.names[number - 1]) == -1) {
		screen_error("Error: that Tarv device's name is too long for the "
		    "remote console; Tarv device not changed\n");
		return 0;
	}
	if (relay_to_driver(command, &relayed) == 0)
		note_relayed(BOOK_DEVICE, command, &relayed);
	return 0;
}
