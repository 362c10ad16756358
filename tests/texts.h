// The program's texts as the tests expect them, each typed out once: the
// command texts the server receives, the prompts, and the messages. They
// are the tests' own statement of what the screen must show; texts_test.cpp
// holds them against the program's tables, where it has one. A line of the
// screen is given without its line end; a message on standard error whole.
#ifndef TARV_TESTS_TEXTS_H
#define TARV_TESTS_TEXTS_H

#include <string>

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

// The main loop's answer to a choice it does not know, and the device
// selection's when nothing, or nothing usable, was chosen.
inline const std::string INVALID_CHOICE = "Invalid Entry, try again";
inline const std::string DEVICE_NOT_CHANGED = "Tarv device not changed";
inline const std::string DEVICE_BAD_ENTRY = "Entry Error, Tarv device not changed";

// What the device selection says on standard error of a list longer than
// the reply line holds.
inline const std::string LIST_CUT = "Warning: the Tarv device list was cut at "
    "255 characters; the devices after it are not shown\n";

// What the launcher says when the menu is out of descriptors for a pipe.
inline const std::string NO_PIPE =
    "Error: cannot open pipe: Too many open files\n";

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
inline const std::string NOTE_UNSAVED =
    "Note: the parameters changed in this run were not saved (W)\n";
inline const std::string NOTE_UNSAVED_BEFORE_CHANGE = "Note: the parameters "
    "changed in this run before a device change may not be saved (W saves only "
    "the active device)\n";

// The remote console's own start-up warning for an operator who cannot read
// the built server's asterisk.conf; the menu passes over it.
inline const std::string NO_CONFIG = "Unable to open specified master config "
    "file '" TARV_ASTERISK_PREFIX "/etc/asterisk/asterisk.conf', using built-in "
    "defaults";

// How the menu tells that warning on standard error, once in a run.
inline const std::string WARNED_NO_CONFIG = "Asterisk warned: \"" + NO_CONFIG + "\"\n";

#endif
