// System-error messages that keep errno for the next message.
#include "sys_message.h"

#include <errno.h>
#include <stdio.h>

void sys_message(const char *text)
{
	int saved = errno;

	perror(text);
	errno = saved;
}
