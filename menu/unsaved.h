// The record of the driver's parameters changed in this run and not saved,
// and the note about them as the program ends with status 0.
#ifndef TARV_MENU_UNSAVED_H
#define TARV_MENU_UNSAVED_H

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
