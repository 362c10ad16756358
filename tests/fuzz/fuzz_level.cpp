// Fuzzes the level entry judge: an accepted level is 0 to 999 and equals
// the decimal value of the line's digits; nothing wraps around.
#include "fuzz_input.h"
#include "menu/judge.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
	char line[99];

	fuzz_line(data, size, line, sizeof(line));
	int outcome = judge_level_entry(line);
	size_t len = fuzz_body_length(line);

	if (len == 0) {
		FUZZ_CHECK(outcome == LEVEL_NO_VALUE);
		return 0;
	}
	long long value = fuzz_all_digits(line, len) ?
	    fuzz_digits_value(line, len, 999) : -1;
	if (value < 0) {
		FUZZ_CHECK(outcome == LEVEL_ENTRY_ERROR);
		return 0;
	}
	FUZZ_CHECK(outcome >= 0 && outcome <= 999);
	FUZZ_CHECK(outcome == value);
	return 0;
}
