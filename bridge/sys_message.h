// System-error messages that leave errno as they found it.
#ifndef TARV_BRIDGE_SYS_MESSAGE_H
#define TARV_BRIDGE_SYS_MESSAGE_H

// Writes "TEXT: DESCRIPTION\n" for the current errno to standard error, as
// perror does but waiting for a stopped terminal, and restores errno: a
// second message about the same failure must name the same cause.
void sys_message(const char *text);

#endif
