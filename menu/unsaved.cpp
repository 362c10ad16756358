// The record of parameters changed and not saved, kept as the items' commands
// get through, and the note about it at the end of a run with status 0.
#include "unsaved.h"

#include "../bridge/bridge.h"

// Set by a change to the driver's parameters, cleared by their save. W
// saves only the device active then: one that follows a device change
// leaves in doubt what was changed before it.
static int parameters_unsaved;
static int device_changed_since;
static int saved_after_device_change;

void note_parameters_changed(void)
{
	parameters_unsaved = 1;
}

void note_parameters_saved(void)
{
	if (parameters_unsaved && device_changed_since)
		saved_after_device_change = 1;
	parameters_unsaved = 0;
	device_changed_since = 0;
}

void note_device_changed(void)
{
	if (parameters_unsaved)
		device_changed_since = 1;
}

void note_unsaved_parameters(void)
{
	if (parameters_unsaved)
		screen_error("Note: the parameters changed in this run were not "
		    "saved (W)\n");
	else if (saved_after_device_change)
		screen_error("Note: the parameters changed in this run before a "
		    "device change may not be saved (W saves only the active "
		    "device)\n");
}
