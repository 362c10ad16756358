// The judges of choice lines, level entries, device numbers and driver replies.
#include "judge.h"

#include "../bridge/bridge.h"

#include <ctype.h>
#include <limits.h>
#include <stdlib.h>
#include <string.h>

int judge_menu_choice(const char *line, const char *keys)
{
	// One character and the line end: a line cut short by end of input
	// was never confirmed with Enter.
	if (strlen(line) != 2 || line[1] != '\n')
		return CHOICE_INVALID;
	// A letter may be typed in either case.
	int choice = toupper((unsigned char)line[0]);

	return strchr(keys, choice) != NULL ? choice : CHOICE_INVALID;
}

// Reads the decimal digits at *p, advancing it, into a value of at most
// limit. Returns the count of digits, or -1 past the limit: no wrap-around.
static int read_bounded_digits(const char **p, long long limit,
    long long *value)
{
	const char *start = *p, *s = *p;
	long long v = 0;

	while (isdigit((unsigned char)*s)) {
		v = v * 10 + (*s - '0');
		if (v > limit)
			return -1;
		s++;
	}
	*value = v;
	*p = s;
	return (int)(s - start);
}

// One "%d" conversion: blanks skipped, an optional sign, then digits. A
// number past an int's range is held at its nearest end, so a flag that is
// not 0 stays not 0 and keeps its sign, however many digits it has.
static int scan_int(const char **p, int *out)
{
	const char *s = *p;
	long long v = 0;
	int negative = 0;

	while (isspace((unsigned char)*s))
		s++;
	if (*s == '+' || *s == '-')
		negative = *s++ == '-';
	if (!isdigit((unsigned char)*s))
		return -1;
	// INT_MIN's magnitude is one more than INT_MAX; past it v stops growing.
	for (; isdigit((unsigned char)*s); s++)
		if (v <= (long long)INT_MAX + 1)
			v = v * 10 + (*s - '0');
	if (negative)
		*out = v > -(long long)INT_MIN ? INT_MIN : (int)-v;
	else
		*out = v > INT_MAX ? INT_MAX : (int)v;
	*p = s;
	return 0;
}

int parse_device_config(const char *reply, struct DeviceConfig *config)
{
	struct DeviceConfig c;
	const char *p = reply;

	if (scan_int(&p, &c.rx_tuning_applies) == -1 || *p++ != ',' ||
	    scan_int(&p, &c.tx_ctcss_applies) == -1 || *p++ != ',' ||
	    scan_int(&p, &c.extra) == -1)
		return -1;
	*config = c;
	return 0;
}

// Strips one final line feed; returns the length left.
static size_t line_length(const char *line)
{
	size_t len = strlen(line);

	if (len > 0 && line[len - 1] == '\n')
		len--;
	return len;
}

// True when the first len characters are all decimal digits.
static int all_digits(const char *s, size_t len)
{
	for (size_t i = 0; i < len; i++)
		if (!isdigit((unsigned char)s[i]))
			return 0;
	return 1;
}

int judge_level_entry(const char *line)
{
	const char *p = line;
	long long level;
	size_t len;

	if (line == NULL || (len = line_length(line)) == 0)
		return LEVEL_NO_VALUE;
	if (!all_digits(line, len) ||
	    read_bounded_digits(&p, LEVEL_MAX, &level) == -1)
		return LEVEL_ENTRY_ERROR;
	return (int)level;
}

int split_device_list(char *reply, struct DeviceTable *table)
{
	char *p = reply;

	table->count = 0;
	for (;;) {
		char *comma = strchr(p, ',');

		if (table->count < DEVICE_TABLE_MAX)
			table->names[table->count++] = p;
		if (comma == NULL)
			break;
		*comma = '\0';
		p = comma + 1;
	}
	return table->count;
}

int compare_device_names(const void *a, const void *b)
{
	return strcmp(*(char *const *)a, *(char *const *)b);
}

void sort_device_table(struct DeviceTable *table)
{
	qsort(table->names, (size_t)table->count, sizeof(table->names[0]),
	    compare_device_names);
}

int judge_device_number(const char *line, int count)
{
	const char *p = line;
	long long number;
	size_t len;

	if (line == NULL)
		return 0;
	len = line_length(line);
	if (len == 0 || !all_digits(line, len) ||
	    read_bounded_digits(&p, count, &number) == -1)
		return DEVICE_ENTRY_ERROR;
	return (int)number;
}
