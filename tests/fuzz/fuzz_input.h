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

#endif
