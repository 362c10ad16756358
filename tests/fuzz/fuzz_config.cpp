// Fuzzes the configuration reply parser against strtol and sscanf: accepted
// exactly when the reply has the "%d,%d,%d" shape, and then with the same
// three values, each past an int's range held at INT_MAX or INT_MIN.
#include "fuzz_input.h"
#include "menu/judge.h"

#include <ctype.h>
#include <errno.h>
#include <limits.h>

// One field as %d reads it, through strtol, held within an int; 0 when it
// converts. Clears *fits when the number was past an int's range.
static int reference_field(const char **p, int *out, int *fits)
{
	const char *s = *p;
	char *end;

	// strtol would also take a sign after blanks, as %d does; it must see a
	// digit right after the optional sign.
	while (isspace((unsigned char)*s))
		s++;
	const char *digits = s + (*s == '+' || *s == '-');
	if (!isdigit((unsigned char)*digits))
		return -1;
	errno = 0;
	long v = strtol(s, &end, 10);	// held at LONG_MIN or LONG_MAX on ERANGE
	if (errno == ERANGE || v < INT_MIN || v > INT_MAX)
		*fits = 0;
	*out = v < INT_MIN ? INT_MIN : v > INT_MAX ? INT_MAX : (int)v;
	*p = end;
	return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
	char reply[256];
	int r[3];
	const char *p = reply;
	DeviceConfig config = { 5, 6, 7 };
	int fits = 1;

	fuzz_line(data, size, reply, sizeof(reply));
	int shaped = reference_field(&p, &r[0], &fits) == 0 && *p++ == ',' &&
	    reference_field(&p, &r[1], &fits) == 0 && *p++ == ',' &&
	    reference_field(&p, &r[2], &fits) == 0;
	int result = parse_device_config(reply, &config);

	if (!shaped) {
		FUZZ_CHECK(result == -1);
		FUZZ_CHECK(config.rx_tuning_applies == 5 && config.extra == 7);
		return 0;
	}
	FUZZ_CHECK(result == 0);
	FUZZ_CHECK(config.rx_tuning_applies == r[0]);
	FUZZ_CHECK(config.tx_ctcss_applies == r[1]);
	FUZZ_CHECK(config.extra == r[2]);
	// Where every number fits, the original pattern agrees; past that,
	// sscanf's result is undefined.
	if (!fits)
		return 0;
	int s[3];
	FUZZ_CHECK(sscanf(reply, "%d,%d,%d", &s[0], &s[1], &s[2]) == 3);
	FUZZ_CHECK(s[0] == r[0] && s[1] == r[1] && s[2] == r[2]);
	return 0;
}
