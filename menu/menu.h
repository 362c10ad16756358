// The tuning menu's parts: the main loop, the level dialogs and the device selection.
#ifndef TARV_MENU_MENU_H
#define TARV_MENU_MENU_H

// The main loop; never returns.
[[noreturn]] void run_main_menu(void);

// The main menu's prompt, as the screen shows it after the items.
extern const char menu_prompt[];

// The menu's keys, upper case, in the order the menu shows them: what
// judge_menu_choice accepts.
const char *menu_keys(void);

struct DeviceConfig;

// The line of the menu's item at place (from 0, in the order shown) as the
// menu shows it for a device of config, with the test tone on or off: its
// key, its text and its line end, into line of size bytes. Its length; 0
// past the last item, -1 when size cannot hold it.
int menu_item_line(int place, const struct DeviceConfig *config, int tone,
    char *line, int size);

// Level dialogs of items 3, 5, 6 and 8; each returns to the menu.
void rx_voice_dialog(void);
void squelch_dialog(void);
void tx_voice_dialog(int test_tone_enabled);
void tx_ctcss_dialog(int test_tone_enabled);

// What a level dialog says: its prompt, and its line when no level, or no
// usable one, was entered.
struct LevelDialogTexts {
	const char *prompt;
	const char *unchanged;
	const char *entry_error;
};

// The texts of the dialog of item '3', '5', '6' or '8'; all NULL for another.
struct LevelDialogTexts level_dialog_texts(char item);

// Item 1: lists the driver's devices and makes the chosen one active.
// Returns 0 for the menu, or -1 when the device list query failed, which
// the program cannot go on from (it has been told).
int select_device(void);

#endif
