// The book of parameters changed and not saved, kept as the items' commands
// get through, and the note about it at the end of a run with status 0.
#include "unsaved.h"

#include <stdio.h>
#include <string.h>

// More changes in doubt at once than consoles can be held: the oldest is
// then taken as in doubt for good.
enum { PENDING_MAX = 16 };

// Set by a change to the driver's parameters, cleared by their save. W
// saves only the device active then: one that follows a device change
// leaves in doubt what was changed before it.
static int parameters_unsaved;
static int device_changed_since;
static int saved_after_device_change;

// The stamp of the last change heard: a W numbered at or below it began
// before that change reached the server, and did not save it.
static long last_change_stamp;

// The commands whose verdict is not known yet, oldest first.
static struct Pending {
	long ticket;
	enum BookEntry entry;
	char command[CLI_TEXT_SIZE];
} pending[PENDING_MAX];
static int pending_count;

static void parameters_changed(long stamp)
{
	parameters_unsaved = 1;
	if (stamp > last_change_stamp)
		last_change_stamp = stamp;
}

static void parameters_saved(long ticket)
{
	// A change that reached the server after this W began is not in it.
	if (last_change_stamp >= ticket)
		return;
	if (parameters_unsaved && device_changed_since)
		saved_after_device_change = 1;
	parameters_unsaved = 0;
	device_changed_since = 0;
}

static void apply(enum BookEntry entry, const struct Relayed *r)
{
	switch (entry) {
	case BOOK_LEVEL:
		if (driver_may_have_heard(r->heard))
			parameters_changed(r->stamp);
		break;
	case BOOK_DETECTION:
		if (r->heard != DRIVER_COMPLAINED)
			parameters_changed(r->stamp);
		break;
	case BOOK_DEVICE:
		if (driver_may_have_heard(r->heard) && parameters_unsaved)
			device_changed_since = 1;
		break;
	case BOOK_SAVE:
		// A W that never reached the driver saved nothing.
		if (r->heard == DRIVER_HEARD)
			parameters_saved(r->ticket);
		break;
	}
}

static void forget_pending(int i)
{
	memmove(&pending[i], &pending[i + 1],
	    (size_t)(pending_count - i - 1) * sizeof(pending[0]));
	pending_count--;
}

// Applies the verdicts that became known since, in the order they did.
static void absorb_verdicts(void)
{
	struct Relayed verdict;

	while (next_verdict(&verdict)) {
		for (int i = 0; i < pending_count; i++) {
			if (pending[i].ticket != verdict.ticket)
				continue;
			apply(pending[i].entry, &verdict);
			forget_pending(i);
			break;
		}
	}
}

void note_relayed(enum BookEntry entry, const char *command,
    const struct Relayed *relayed)
{
	absorb_verdicts();
	if (relayed->heard != DRIVER_UNKNOWN) {
		apply(entry, relayed);
		return;
	}
	if (pending_count == PENDING_MAX) {
		// In doubt for good: a change counts, a save does not.
		struct Relayed doubt = { pending[0].ticket, pending[0].ticket,
			DRIVER_UNKNOWN };

		apply(pending[0].entry, &doubt);
		forget_pending(0);
	}
	pending[pending_count].entry = entry;
	pending[pending_count].ticket = relayed->ticket;
	snprintf(pending[pending_count].command,
	    sizeof(pending[pending_count].command), "%s", command);
	pending_count++;
}

void note_unsaved_parameters(void)
{
	absorb_verdicts();
	if (parameters_unsaved)
		screen_error("Note: the parameters changed in this run were not "
		    "saved (W)\n");
	else if (saved_after_device_change)
		screen_error("Note: the parameters changed in this run before a "
		    "device change may not be saved (W saves only the active "
		    "device)\n");
	for (int i = 0; i < pending_count; i++) {
		char shown[EXCERPT_BUF_SIZE];

		excerpt_reply(pending[i].command, (int)strlen(pending[i].command),
		    shown);
		if (pending[i].entry == BOOK_SAVE)
			screen_error("Note: \"%s\" had not answered as the menu "
			    "ended; the parameters may not be saved (W)\n", shown);
		else if (pending[i].entry != BOOK_DEVICE)
			screen_error("Note: \"%s\" had not answered as the menu "
			    "ended; if it reached the driver, that change is not "
			    "saved (W)\n", shown);
	}
}
