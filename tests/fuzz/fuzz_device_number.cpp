// Fuzzes the device number judge: accepted only from 0 to the count, and
// only for digits whose value that is; an empty line is an error.
#include "fuzz_input.h"
#include "menu/judge.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
	char line[99];

	if (size < 1)
		return 0;
	int count = 1 + data[0] % DEVICE_TABLE_MAX;
	fuzz_line(data + 1, size - 1, line, sizeof(line));
	int number = judge_device_number(line, count);
	size_t len = fuzz_body_length(line);
	long long value = len > 0 && fuzz_all_digits(line, len) ?
	    fuzz_digits_value(line, len, count) : -1;

	if (value < 0) {
		FUZZ_CHECK(number == DEVICE_ENTRY_ERROR);
		return 0;
	}
	FUZZ_CHECK(number >= 0 && number <= count);
	FUZZ_CHECK(number == value);
	return 0;
}
