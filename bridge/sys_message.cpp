// System-error messages that keep errno for the next message.
#include "sys_message.h"

#include "screen.h"

#include <errno.h>
#include <string.h>

void sys_message(const char *text)
{
	int saved = errno;

	screen_error("%s: %s\n", text, strerror(saved));
	errno = saved;
}
