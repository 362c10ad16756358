// Bytes from the server made safe to show: they can never drive a terminal.
#ifndef TARV_BRIDGE_ESCAPE_H
#define TARV_BRIDGE_ESCAPE_H

enum {
	EXCERPT_MAX = 160,			// bytes of a reply shown
	EXCERPT_BUF_SIZE = EXCERPT_MAX * 4 + 4	// each as \xNN, then "..."
};

// Writes the first count bytes of reply as one line that cannot drive a
// terminal: printable ASCII as it is, a backslash doubled, \r \n \t, and
// every other byte as \xNN, so no two whole texts show alike. Past
// EXCERPT_MAX bytes it is cut, ending "...".
void excerpt_reply(const char *reply, int count, char out[EXCERPT_BUF_SIZE]);

// Writes all of text escaped as excerpt_reply does; out has room for
// 4 * strlen(text) + 1 bytes.
void escape_text(const char *text, char *out);

#endif
