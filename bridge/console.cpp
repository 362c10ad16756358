// The record of one console: what its output has shown, and its fate.
#include "console.h"

#include "sys_io.h"

#include <stdio.h>

void console_init(struct Console *console, const char *command)
{
	console->pid = -1;
	console->pipe = -1;
	snprintf(console->command, sizeof(console->command), "%s", command);
	console_scan_init(&console->seen);
	console->output_ended = 0;
	console->cut_short = 0;
	console->fate = CONSOLE_RUNNING;
}

void console_took(struct Console *console, const char *bytes, long count)
{
	for (long i = 0; i < count; i++)
		console_scan_byte(&console->seen, bytes[i]);
	if (count == 0) {
		console_scan_end(&console->seen);
		console->output_ended = 1;
	}
	if (console_scan_judged(&console->seen))
		console->fate = CONSOLE_ANSWERED;
	else if (console->output_ended)
		console->fate = console->seen.answered ? CONSOLE_ANSWERED : CONSOLE_SILENT;
}

void console_let_go(struct Console *console)
{
	close_keep_errno(console->pipe);
	console->pipe = -1;
}
