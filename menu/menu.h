// The tuning menu's parts: the main loop, the level dialogs and the device selection.
#ifndef TARV_MENU_MENU_H
#define TARV_MENU_MENU_H

#include "../bridge/cli_commands.h"
#include "../bridge/cli_reply.h"

enum {
	EXIT_LEFT = 0,		// the operator left, or the terminal went away
	EXIT_DRIVER_FAILED = 255	// talking to the driver failed
};

// Writes prompt (no line end), flushes it, and reads one line of at most
// size - 1 characters; NULL at end of input or on a read failure.
char *prompt_line(const char *prompt, char *buf, int size);

// Runs a line query and reads its one reply line; ends the program with
// status 255 when it cannot start or gives no line.
void query_reply_line(enum CliCommand command, char reply[REPLY_BUF_SIZE]);

// The main loop; never returns.
[[noreturn]] void run_main_menu(void);

// Level dialogs of items 3, 5, 6 and 8; each returns to the menu.
void rx_voice_dialog(void);
void squelch_dialog(void);
void tx_voice_dialog(int test_tone_enabled);
void tx_ctcss_dialog(int test_tone_enabled);

// Item 1: lists the driver's devices and makes the chosen one active.
// Returns to the menu, or ends the program with status 255.
void select_device(void);

#endif
