// Helpers of the main loop, the level dialogs and the device selection:
// prompts, and the bookkeeping of unsaved changes.
#ifndef TARV_MENU_MENU_HELPERS_H
#define TARV_MENU_MENU_HELPERS_H

#include "../bridge/operator_input.h"

// Writes prompt (no line end), on the screen before the read, and reads one
// whole line; it is in buf, line feed included, when the status is LINE_READ.
enum LineStatus prompt_line(const char *prompt, char *buf, int size);

// The driver's parameters were changed by a command just sent (a level
// set, an auto-detection), or saved by W. A device change or a tone keyed
// changes none.
void note_parameters_changed(void);
void note_parameters_saved(void);

// A device change was sent: what was changed before it is not saved by a
// later W, which saves the device active then.
void note_device_changed(void);

// Writes a note on standard error when parameters changed since the last
// save, or before a device change, as they are lost at the server's next
// restart; for the end of a run with status 0.
void note_unsaved_parameters(void);

#endif
