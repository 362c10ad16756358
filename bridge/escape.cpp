// The one escaping of server bytes, for diagnostics and device names alike.
#include "escape.h"

#include <string.h>

// Escapes n bytes of src into out; returns the length written.
static size_t escape_bytes(const char *src, int n, char *out)
{
	static const char hex[] = "0123456789abcdef";
	size_t len = 0;

	for (int i = 0; i < n; i++) {
		unsigned char c = (unsigned char)src[i];

		if (c == '\\' || c == '\r' || c == '\n' || c == '\t') {
			out[len++] = '\\';
			out[len++] = c == '\r' ? 'r' : c == '\n' ? 'n' : c == '\t' ? 't' : '\\';
		} else if (c >= 0x20 && c <= 0x7e) {
			out[len++] = (char)c;
		} else {
			out[len++] = '\\';
			out[len++] = 'x';
			out[len++] = hex[c >> 4];
			out[len++] = hex[c & 0xf];
		}
	}
	return len;
}

void excerpt_reply(const char *reply, int count, char out[EXCERPT_BUF_SIZE])
{
	int cut = count > EXCERPT_MAX;
	size_t len = escape_bytes(reply, cut ? EXCERPT_MAX : count, out);

	if (cut) {
		memcpy(out + len, "...", 3);
		len += 3;
	}
	out[len] = '\0';
}

void escape_text(const char *text, char *out)
{
	out[escape_bytes(text, (int)strlen(text), out)] = '\0';
}
