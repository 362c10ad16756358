// Turns a fuzzer's bytes into the NUL-terminated lines the judges get.
#ifndef TARV_FUZZ_INPUT_H
#define TARV_FUZZ_INPUT_H

#include <stddef.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

// Copies at most cap - 1 bytes and terminates them; returns the count copied.
static inline size_t fuzz_line(const uint8_t *data, size_t size, char *buf,
    size_t cap)
{
	size_t n = size < cap - 1 ? size : cap - 1;

	memcpy(buf, data, n);
	buf[n] = '\0';
	return n;
}

// A broken property: say which, and stop so the fuzzer keeps the input.
#define FUZZ_CHECK(cond) do { \
	if (!(cond)) { \
		fprintf(stderr, "property failed: %s (%s:%d)\n", #cond, __FILE__, __LINE__); \
		abort(); \
	} \
} while (0)

// The length of a line without its one final line feed.
static inline size_t fuzz_body_length(const char *line)
{
	size_t len = strlen(line);

	return len > 0 && line[len - 1] == '\n' ? len - 1 : len;
}

// True when the first len bytes are decimal digits.
static inline int fuzz_all_digits(const char *s, size_t len)
{
	for (size_t i = 0; i < len; i++)
		if (s[i] < '0' || s[i] > '9')
			return 0;
	return 1;
}

// The value of len digits, or -1 when it exceeds limit (leading zeros
// dropped first, so no digit string can overflow here).
static inline long long fuzz_digits_value(const char *s, size_t len,
    long long limit)
{
	long long v = 0;

	while (len > 0 && *s == '0') {
		s++;
		len--;
	}
	if (len > 18)
		return -1;
	for (size_t i = 0; i < len; i++)
		v = v * 10 + (s[i] - '0');
	return v > limit ? -1 : v;
}

#endif
