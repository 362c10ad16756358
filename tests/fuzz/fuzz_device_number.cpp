// Fuzzes the device number judge against the rule written plainly: without
// its final line feed the line must be decimal digits, an empty one
// included as an error, whose number is from 0 to the count.
#include "fuzz_input.h"
#include "menu/judge.h"

#include <errno.h>

static int reference_number(const char *line, int count)
{
	char body[99];
	size_t n = strlen(line);

	memcpy(body, line, n + 1);
	if (n > 0 && body[n - 1] == '\n')
		body[--n] = '\0';
	if (n == 0 || strspn(body, "0123456789") != n)
		return DEVICE_ENTRY_ERROR;
	errno = 0;
	unsigned long long v = strtoull(body, NULL, 10);
	if (errno == ERANGE || v > (unsigned long long)count)
		return DEVICE_ENTRY_ERROR;
	return (int)v;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
	char line[99];

	if (size < 1)
		return 0;
	int count = 1 + data[0] % DEVICE_TABLE_MAX;
	fuzz_line(data + 1, size - 1, line, sizeof(line));
	FUZZ_CHECK(judge_device_number(line, count) == reference_number(line, count));
	return 0;
}
