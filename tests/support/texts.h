// The program's texts as the tests expect them, each typed out once: the
// command texts the server receives, the menu and the selection screen, the
// prompts, and the messages; beside them the few texts of the driver and
// the console that the tests expect. They are the tests' own statement of
// what the screen must show; texts_test.cpp holds them against the
// program's tables, where it has one. A line of the screen is given without
// its line end, a screen or a message on standard error whole.
#ifndef TARV_TESTS_TEXTS_H
#define TARV_TESTS_TEXTS_H

#include <string>
#include <vector>

// The command texts; a level is appended to those of the level dialogs.
inline const std::string CONFIG = "tarv tune menu-support 0";
inline const std::string ACTIVE = "tarv active";
inline const std::string LIST = "tarv tune menu-support 1";
inline const std::string AUTO_RX_NOISE = "tarv tune menu-support a";
inline const std::string LEVEL_DISPLAY = "tarv tune menu-support b";
inline const std::string RX_VOICE = "tarv tune menu-support c";
inline const std::string AUTO_RX_CTCSS = "tarv tune menu-support d";
inline const std::string SQUELCH = "tarv tune menu-support e";
inline const std::string TX_VOICE = "tarv tune menu-support f";
inline const std::string TX_VOICE_TONE = "tarv tune menu-support fK";
inline const std::string TX_CTCSS = "tarv tune menu-support h";
inline const std::string TX_CTCSS_TONE = "tarv tune menu-support hK";
inline const std::string AUTO_RX_VOICE = "tarv tune menu-support i";
inline const std::string PRINT_PARAMS = "tarv tune menu-support 2";
inline const std::string WRITE_PARAMS = "tarv tune menu-support j";

// The device change to name, one that needs no quotes.
inline std::string active_command(const std::string &name)
{
	return ACTIVE + " " + name;
}

// What the menu says on standard error about a command, named as it shows
// it (escaped where it must be): one that printed nothing, a query that got
// no reply, and a cut one still running as the next starts.
inline std::string printed_nothing(const std::string &shown)
{
	return "Error: Asterisk printed nothing for \"" + shown + "\"\n";
}

// A command whose console said it never got through, and what it said.
inline std::string did_not_reach(const std::string &shown, const std::string &said)
{
	return "Error: \"" + shown + "\" did not reach the driver: Asterisk said \"" +
	    said + "\"\n";
}

inline std::string no_reply(const std::string &shown)
{
	return "Error: Asterisk gave no reply to \"" + shown + "\"\n";
}

inline std::string still_running(const std::string &shown)
{
	return "Warning: \"" + shown + "\" is still running; the next command "
	    "may reach the server first\n";
}

// The prompts: the main loop's (after an empty line), the device
// selection's, and the level dialogs'.
inline const std::string MENU_PROMPT = "Please enter your selection now: ";
inline const std::string DEVICE_PROMPT = "Enter make your selection now: ";
inline const std::string RX_VOICE_PROMPT = "Enter new value (0-999, or CR for none): ";
inline const std::string SQUELCH_PROMPT =
    "Enter new Squelch setting (0-999, or C/R for none): ";
inline const std::string TX_VOICE_PROMPT =
    "Enter new Tx Voice Level setting (0-999, or C/R for none): ";
inline const std::string TX_CTCSS_PROMPT =
    "Enter new Tx CTCSS Modulation Level setting (0-999, or C/R for none): ";

// What a level dialog says when no level was entered, or a wrong one.
inline const std::string RX_VOICE_NOT_CHANGED = "Rx voice setting not changed";
inline const std::string RX_VOICE_BAD_ENTRY =
    "Entry Error, Rx voice setting not changed";
inline const std::string SQUELCH_NOT_CHANGED = "Rx Squelch Level setting not changed";
inline const std::string SQUELCH_BAD_ENTRY =
    "Entry Error, Rx Squelch Level setting not changed";
inline const std::string TX_VOICE_NOT_CHANGED = "Tx Voice Level setting not changed";
inline const std::string TX_VOICE_BAD_ENTRY =
    "Entry Error, Tx Voice Level setting not changed";
inline const std::string TX_CTCSS_NOT_CHANGED =
    "Tx CTCSS Modulation Level setting not changed";
inline const std::string TX_CTCSS_BAD_ENTRY =
    "Entry Error, Tx CTCSS Modulation Level setting not changed";

// The main menu, line by line: each item, its text with the test tone off
// and on (empty: the same), when it applies, the prompt of its dialog
// (nullptr: it has none), and whether that dialog asks again after each
// entry until an empty one. menu_lines() shows it, and the session under
// memcheck chooses every item of it; a choice added to the menu is one more
// row here.
enum MenuApplies { APPLIES_ALWAYS, APPLIES_RX_TUNING, APPLIES_TX_CTCSS };
struct MenuItem {
	char item;
	std::string text, tone_text;
	MenuApplies applies;
	const std::string *dialog;
	bool asks_again;
};

// The test tone's state as the menu names it.
inline std::string tone_state(bool on)
{
	return on ? "Enabled" : "Disabled";
}

inline std::string toggle_text(bool on)
{
	return "Toggle Transmit Test Tone/Keying (currently " + tone_state(on) + ")";
}

inline const MenuItem MENU_ITEMS[] = {
	{ '1', "Select Tarv device", "", APPLIES_ALWAYS, &DEVICE_PROMPT, false },
	{ '2', "Auto-Detect Rx Noise Level Value (with no carrier)", "",
	    APPLIES_RX_TUNING, nullptr, false },
	{ '3', "Set Rx Voice Level (using display)", "", APPLIES_ALWAYS,
	    &RX_VOICE_PROMPT, true },
	{ '4', "Auto-Detect Rx CTCSS Level Value (with carrier + CTCSS)", "",
	    APPLIES_RX_TUNING, nullptr, false },
	{ '5', "Set Rx Squelch Level", "", APPLIES_RX_TUNING, &SQUELCH_PROMPT, false },
	{ '6', "Set Transmit Voice Level",
	    "Set Transmit Voice Level and send test tone (no CTCSS)",
	    APPLIES_ALWAYS, &TX_VOICE_PROMPT, false },
	{ '8', "Set Transmit CTCSS Level",
	    "Set Transmit CTCSS Level and send CTCSS tone", APPLIES_TX_CTCSS,
	    &TX_CTCSS_PROMPT, false },
	{ '9', "Auto-Detect Rx Voice Level Value (with carrier + 1KHz @ 3KHz Dev)",
	    "", APPLIES_RX_TUNING, nullptr, false },
	{ 'P', "Print Current Parameter Values", "", APPLIES_ALWAYS, nullptr, false },
	{ 'T', toggle_text(false), toggle_text(true), APPLIES_ALWAYS, nullptr, false },
	{ 'W', "Write (Save) Current Parameter Values", "", APPLIES_ALWAYS, nullptr, false },
	{ '0', "Exit Menu", "", APPLIES_ALWAYS, nullptr, false },
};

// What an item that does not apply to the active device shows instead.
inline const std::string NOT_APPLICABLE =
    "Does not apply to this Tarv device configuration";

// The menu's lines, line ends included, for a device to which the receive
// tuning items (rx) and the transmit CTCSS item (ctcss) apply or not.
// e2e_menu_test.cpp types each wording of the screen out in full, so that a
// fault of layout shared by this and the program shows.
inline std::string menu_lines(bool rx, bool ctcss, bool tone)
{
	std::string s;

	for (const MenuItem &m : MENU_ITEMS) {
		bool applies = m.applies == APPLIES_ALWAYS ||
		    (m.applies == APPLIES_RX_TUNING && rx) ||
		    (m.applies == APPLIES_TX_CTCSS && ctcss);
		const std::string &text = tone && !m.tone_text.empty() ?
		    m.tone_text : m.text;

		s += std::string(1, m.item) + ") " + (applies ? text : NOT_APPLICABLE) +
		    "\n";
	}
	return s;
}

// What T says as it turns the test tone on or off.
inline std::string tone_now(bool on)
{
	return "Transmit Test Tone/Keying is now " + tone_state(on);
}

// The device selection's screen below the driver's line on the active
// device: the names as listed, escaped where they must be, then its prompt.
inline std::string selection_lines(const std::vector<std::string> &names)
{
	std::string s = "Please select from the following Tarv devices:\n";

	for (size_t i = 0; i < names.size(); i++)
		s += std::to_string(i + 1) + ") Device [" + names[i] + "]\n";
	return s + "0) Exit Selection\n" + DEVICE_PROMPT;
}

// The main loop's answer to a choice it does not know, and the device
// selection's when nothing, or nothing usable, was chosen.
inline const std::string INVALID_CHOICE = "Invalid Entry, try again";
inline const std::string DEVICE_NOT_CHANGED = "Tarv device not changed";
inline const std::string DEVICE_BAD_ENTRY = "Entry Error, Tarv device not changed";

// What the device selection says on standard error of a list longer than
// the reply line holds.
inline const std::string LIST_CUT = "Warning: the Tarv device list was cut at "
    "255 characters; the devices after it are not shown\n";

// What the launcher says when the menu is out of descriptors for a pipe, or
// for /dev/null after it.
inline const std::string NO_PIPE =
    "Error: cannot open pipe: Too many open files\n";
inline const std::string NO_DEVNULL =
    "Error: cannot open /dev/null: Too many open files\n";

// What the menu says on standard error when a read of standard input
// fails, before the system's description of the cause.
inline const std::string READ_FAILED = "Error: cannot read standard input: ";

// What a query and a relay say when they cannot start their command, the
// menu being out of descriptors.
inline const std::string NO_DATA =
    "Error getting data from Asterisk: Too many open files\n";
inline const std::string NO_RESPONSE =
    "Error getting response from Asterisk: Too many open files\n";

// The console's start-up warning that a query passed over, quoted as the
// menu tells it on standard error (escaped, and cut where it must be).
inline std::string asterisk_warned(const std::string &shown)
{
	return "Asterisk warned: \"" + shown + "\"\n";
}

// The menu's complaint of a reply it cannot use, the reply quoted as shown,
// then the hint for a console's own complaint, if any: of the active
// device's configuration, and of the device list.
inline std::string asterisk_replied(const std::string &shown)
{
	return "Asterisk replied: \"" + shown + "\"\n";
}

inline std::string config_parse_error(const std::string &shown,
    const std::string &hint = "")
{
	return "Error parsing device parameters\n" + asterisk_replied(shown) + hint;
}

inline std::string device_parse_error(const std::string &shown,
    const std::string &hint = "")
{
	return "Error parsing Tarv device information\n" + asterisk_replied(shown) + hint;
}

// The hints the menu gives on standard error after the console's own
// complaints.
inline const std::string HINT_NOT_CONNECTED = "Hint: Asterisk is not running, or "
    "this user may not use its control socket: start Asterisk, or run this as "
    "root or as a member of the group that owns the socket\n";
inline const std::string HINT_NO_DRIVER = "Hint: Asterisk has no tarv commands: "
    "the tarv channel driver is not loaded (check: asterisk -rx \"module show "
    "like tarv\")\n";

// What the menu says on standard error as the operator leaves with
// parameters changed since the last W.
// At leaving, a change or a W whose console had not answered yet.
inline std::string note_change_in_doubt(const std::string &shown)
{
	return "Note: \"" + shown + "\" had not answered as the menu ended; if it "
	    "reached the driver, that change is not saved (W)\n";
}

inline std::string note_save_in_doubt(const std::string &shown)
{
	return "Note: \"" + shown + "\" had not answered as the menu ended; the "
	    "parameters may not be saved (W)\n";
}

inline const std::string NOTE_UNSAVED =
    "Note: the parameters changed in this run were not saved (W)\n";
inline const std::string NOTE_UNSAVED_BEFORE_CHANGE = "Note: the parameters "
    "changed in this run before a device change may not be saved (W saves only "
    "the active device)\n";

// The driver's answer to ACTIVE, which every pass of the menu shows first.
inline std::string active_line(const std::string &name)
{
	return "Active Tarv device is [" + name + "]";
}

// The driver's answer to a device change, with its line end.
inline std::string active_changed(const std::string &name)
{
	return "Active Tarv device changed to [" + name + "]\n";
}

// The remote console's own start-up warning for an operator who cannot read
// the built server's asterisk.conf; the menu passes over it.
inline const std::string NO_CONFIG = "Unable to open specified master config "
    "file '" TARV_ASTERISK_PREFIX "/etc/asterisk/asterisk.conf', using built-in "
    "defaults";

// What a console that the server refused writes, as its own complaint,
// when the server hung up before it had written its command.
inline const std::string BROKEN_PIPE = "write() failed: Broken pipe";

// How the menu tells that warning on standard error, once in a run.
inline const std::string WARNED_NO_CONFIG = asterisk_warned(NO_CONFIG);

#endif
