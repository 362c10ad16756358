// Standard output and standard error, written only here: menu lines,
// prompts and relayed bytes reach the screen whole, or the program ends;
// messages reach it whole, or are given up when standard error fails.
#ifndef TARV_BRIDGE_SCREEN_H
#define TARV_BRIDGE_SCREEN_H

#include <stddef.h>

// Catches SIGPIPE and SIGXFSZ with a handler that does nothing, so that a
// screen that fails is told and never kills the program, while every
// child's new image has both at their defaults; -1 on failure.
int screen_init(void);

// Writes count bytes to standard output at once, nothing held back. A
// terminal that cannot take them yet (EAGAIN, a non-blocking terminal
// stopped by ^S) is waited for. Any other failure is reported on standard
// error and ends the program with EXIT_SCREEN_FAILED.
void screen_write(const char *bytes, size_t count);

// The text as it is, as fputs writes it; a prompt.
void screen_text(const char *text);

// The text and a line end, as puts writes it.
void screen_line(const char *text);

// Formats a message as printf does and writes it whole to standard error,
// waiting for a terminal that cannot take it yet, as standard output does.
// Any other failure is ignored: there is nowhere left to tell it, and a
// lost message must not end the run. errno is left as it was found.
void screen_error(const char *format, ...)
    __attribute__((format(printf, 1, 2)));

#endif
