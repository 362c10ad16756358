// Helpers of the main loop, the level dialogs and the device selection:
// prompts, line queries, and the report of an answer that cannot be used.
#ifndef TARV_MENU_MENU_HELPERS_H
#define TARV_MENU_MENU_HELPERS_H

#include "../bridge/cli_commands.h"
#include "../bridge/cli_reply.h"
#include "../bridge/exit_status.h"
#include "../bridge/operator_input.h"

// Writes prompt (no line end), on the screen before the read, and reads one
// whole line; it is in buf, line feed included, when the status is LINE_READ.
enum LineStatus prompt_line(const char *prompt, char *buf, int size);

// Whether a relayed command got through to the driver, as its output tells.
enum DriverHeard {
	DRIVER_HEARD,		// it answered, or a cut showing's console lingers to send it
	DRIVER_SILENT,		// the console printed nothing
	DRIVER_COMPLAINED	// the answer is one of the remote console's own complaints
};

// Relays command as relay_cli_command does, and on a result of 0 sets heard.
int relay_to_driver(const char *command, enum DriverHeard *heard);

// The driver's parameters were changed by a command just sent (a level
// set, an auto-detection), or saved by W. A device change or a tone keyed
// changes none.
void note_parameters_changed(void);
void note_parameters_saved(void);

// A device change was sent: what was changed before it is not saved by a
// later W, which saves the device active then.
void note_device_changed(void);

// Ends the program as the operator leaves it, with item 0 or at end of
// input: status 0, after a note on standard error when parameters changed
// since the last save, or before a device change, as they are lost at the
// server's next restart.
[[noreturn]] void leave_menu(void);

// Runs a line query and reads its reply: the first line that is not one of
// the console's start-up warnings, which go to standard error. Returns its
// count; end and past tell how it ended, as read_reply_line does. Ends the
// program with status 255 when it cannot start or gives no line.
int query_reply_line(enum CliCommand command, char reply[REPLY_BUF_SIZE],
    enum LineEnd *end, char *past);

// Follows the caller's own message about an unusable reply: what the server
// answered, on one line with its control bytes escaped, and a hint where the
// answer is one of the remote console's own complaints.
void report_server_reply(const char *reply, int count);

#endif
