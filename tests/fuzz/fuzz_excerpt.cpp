// Fuzzes the reply excerpt: every byte it writes is printable ASCII, and
// reading its escapes back gives the reply's first bytes, cut where it says.
#include "bridge/escape.h"

#include "fuzz_input.h"

#include <ctype.h>

// Undoes one escape at *p into *c; returns 0 for an escape that is not ours.
static int unescape(const char **p, unsigned char *c)
{
	unsigned int v;

	switch ((*p)[1]) {
	case '\\': *c = '\\'; break;
	case 'r': *c = '\r'; break;
	case 'n': *c = '\n'; break;
	case 't': *c = '\t'; break;
	case 'x':
		if (!isxdigit((unsigned char)(*p)[2]) ||
		    !isxdigit((unsigned char)(*p)[3]) || sscanf(*p + 2, "%2x", &v) != 1)
			return 0;
		*c = (unsigned char)v;
		*p += 2;
		break;
	default:
		return 0;
	}
	*p += 2;
	return 1;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
	char out[EXCERPT_BUF_SIZE];
	int count = size > 255 ? 255 : (int)size;
	int shown = count > EXCERPT_MAX ? EXCERPT_MAX : count;
	const char *p = out;
	int i = 0;

	excerpt_reply(reinterpret_cast<const char *>(data), count, out);
	FUZZ_CHECK(strlen(out) < sizeof(out));
	for (const char *q = out; *q; q++)
		FUZZ_CHECK(*q >= 0x20 && *q <= 0x7e);
	while (*p != '\0' && i < shown) {
		unsigned char c = (unsigned char)*p;

		if (c == '\\')
			FUZZ_CHECK(unescape(&p, &c));
		else
			p++;
		FUZZ_CHECK(c == data[i]);
		i++;
	}
	FUZZ_CHECK(i == shown);
	FUZZ_CHECK(strcmp(p, count > shown ? "..." : "") == 0);
	return 0;
}
