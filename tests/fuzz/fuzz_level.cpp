// Fuzzes the level entry judge against the rule written plainly: without
// its final line feed an empty line is no value, a character other than a
// decimal digit is an entry error, and so is a number of 1000 or more.
#include "fuzz_input.h"
#include "menu/judge.h"

#include <errno.h>

static int reference_level(const char *line)
{
	char body[99];
	size_t n = strlen(line);

	memcpy(body, line, n + 1);
	if (n > 0 && body[n - 1] == '\n')
		body[--n] = '\0';
	if (n == 0)
		return LEVEL_NO_VALUE;
	if (strspn(body, "0123456789") != n)
		return LEVEL_ENTRY_ERROR;
	errno = 0;
	unsigned long long v = strtoull(body, NULL, 10);
	if (errno == ERANGE || v >= 1000)
		return LEVEL_ENTRY_ERROR;
	return (int)v;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
	char line[99];

	fuzz_line(data, size, line, sizeof(line));
	FUZZ_CHECK(judge_level_entry(line) == reference_level(line));
	return 0;
}
