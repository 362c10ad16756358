// Prints the table of the console's own lines, one shape a line: its index,
// its kind, its releases and its text, for tools/check-console-words.
#include "bridge/console_words.h"

#include <stdio.h>

int main(void)
{
	static const char *const kinds[] = { "warning", "not-connected", "no-command",
	    "complaint" };

	for (int k = 0; k < CONSOLE_SHAPES; k++) {
		int r = console_shape_releases(k);

		printf("%d\t%s\t%s%s%s\t%s\n", k, kinds[console_shape_kind(k)],
		    (r & RELEASE_20) ? "20" : "", r == (RELEASE_20 | RELEASE_22) ? "," : "",
		    (r & RELEASE_22) ? "22" : "", console_shape_text(k));
	}
	return 0;
}
