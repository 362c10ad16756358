// The book of the driver's parameters changed in this run and not saved,
// and the note about them as the program ends with status 0.
#ifndef TARV_MENU_UNSAVED_H
#define TARV_MENU_UNSAVED_H

#include "../bridge/bridge.h"

// What a relayed command does to the driver's parameters.
enum BookEntry {
	BOOK_LEVEL,		// a level set: a change, when it may have been heard
	BOOK_DETECTION,		// an auto-detection: a change unless its console
				// complained, as one that printed nothing may run on
	BOOK_DEVICE,		// a device change: a later W saves that device only
	BOOK_SAVE		// W: a save, when it was heard
};

// Notes a relayed command by its verdict. One still in doubt is noted once
// its verdict is known (next_verdict), or at leaving as in doubt.
void note_relayed(enum BookEntry entry, const char *command,
    const struct Relayed *relayed);

// Writes a note on standard error for what may be unsaved, as it is lost at
// the server's next restart: parameters changed since the last save or
// before a device change, and each change or save still in doubt; for the
// end of a run with status 0.
void note_unsaved_parameters(void);

#endif
