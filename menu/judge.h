// Pure judges of operator entries and driver replies, and the outcomes an
// entry has besides a value; no I/O, so the judges can be fuzzed.
#ifndef TARV_MENU_JUDGE_H
#define TARV_MENU_JUDGE_H

// The active device's configuration, in reply order.
struct DeviceConfig {
	int rx_tuning_applies;	// items 2, 4, 5 and 9
	int tx_ctcss_applies;	// item 8
	int extra;		// must be present; not interpreted
};

enum {
	DEVICE_TABLE_MAX = 100
};

// Device names cut out of a device-list reply, pointing into that reply.
struct DeviceTable {
	char *names[DEVICE_TABLE_MAX];
	int count;
};

// What an entry gives other than a value, each kind apart: a choice is a
// character, never 0; a level or a device number is never negative.
enum ChoiceOutcome {
	CHOICE_INVALID = 0	// not one of the menu's items
};

enum LevelOutcome {
	LEVEL_NO_VALUE = -1,	// no level given: the operator left it as it is
	LEVEL_ENTRY_ERROR = -2,	// not a level from 0 to LEVEL_MAX
	// No entry at all: end of input, even after the start of a line that
	// was never ended, or a read failure. The dialogs' own, never a judge's:
	// it gives no value, like an empty line, but nobody is there who could
	// want the tone keyed.
	LEVEL_NO_INPUT = -3
};

enum DeviceOutcome {
	DEVICE_ENTRY_ERROR = -1	// not a device number, nor 0
};

// The menu item a choice line selects, one of keys (the menu's, upper
// case), or CHOICE_INVALID. Only one character followed by the line feed
// counts; a lower-case letter counts as its upper case.
int judge_menu_choice(const char *line, const char *keys);

// Reads "%d,%d,%d" as scanf would; a number past an int's range is taken
// as INT_MAX or INT_MIN. Returns 0 and fills config, or -1 leaving it
// untouched.
int parse_device_config(const char *reply, struct DeviceConfig *config);

// A level from 0 to 999, LEVEL_NO_VALUE (line NULL at end of input, empty,
// or NUL first) or LEVEL_ENTRY_ERROR.
int judge_level_entry(const char *line);

// Cuts the reply at every comma in place; keeps the first DEVICE_TABLE_MAX
// names in reply order. Returns the count kept.
int split_device_list(char *reply, struct DeviceTable *table);

// qsort comparator over DeviceTable names: byte-wise, as strcmp.
int compare_device_names(const void *a, const void *b);

// Sorts the table's names with compare_device_names.
void sort_device_table(struct DeviceTable *table);

// A device number from 0 to count, or DEVICE_ENTRY_ERROR. Digits only; an
// empty line is an error. line NULL (end of input) selects nothing: 0.
int judge_device_number(const char *line, int count);

#endif
