// System-error messages that leave errno as they found it.
#ifndef TARV_BRIDGE_SYS_MESSAGE_H
#define TARV_BRIDGE_SYS_MESSAGE_H

// Writes "TEXT: DESCRIPTION\n" for the current errno to standard error, as
// perror does, and restores errno: perror itself may change it (it fails
// to reopen a write-only standard error), and a second message about the
// same failure must name the same cause.
void sys_message(const char *text);

#endif
