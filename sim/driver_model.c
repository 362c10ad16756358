/* The stand-in driver: three sample devices, the tune subcommands, device
 * switching, the level display, auto-detection and tone keying, answered
 * from the words a console handler receives; and the device lists that
 * tests set, named in hex so that a name may hold any byte. */
#include "driver_model.h"

#include <stdarg.h>
#include <stdio.h>
#include <string.h>
#include <strings.h>

// Runs one console command against a device table that the caller owns, and keeps no changeable
// data of its own. driver_answer picks the command from the words, prints the immediate part
// through the DriverIo callbacks and leaves any lengthy part in a DriverSlow. The caller passes
// that to driver_play_slow afterwards, and saves the table when the result is DRIVER_CHANGED.
// driver_set_names is a second way into the same table: it builds the device list from hex words,
// using driver_unhex, the reverse of driver_hex.
const struct DriverState driver_sample = {
	1, 3, {
		{ "radio2", { 1, 0, 0 }, { 500, 300, 500, 500, 120, 240 }, 0 },
		{ "radio1", { 1, 1, 0 }, { 450, 350, 600, 200, 110, 230 }, 0 },
		{ "Radio3", { 0, 0, 1 }, { 500, 500, 500, 500, 0, 0 }, 0 },
	},
};

// Indexed by enum DriverLevel, so the order here must follow the enum.
static const char *const level_names[DRIVER_LEVEL_COUNT] = {
	"Rx voice level", "Rx squelch level", "Tx voice level",
	"Tx CTCSS modulation level", "Rx noise level", "Rx CTCSS level",
};

static const char tune_usage[] = "Usage: tarv tune menu-support <request>\n";
static const char active_usage[] = "Usage: tarv active [device]\n";

static void say(const struct DriverIo *io, const char *fmt, ...)
    __attribute__((format(printf, 2, 3)));

static void say(const struct DriverIo *io, const char *fmt, ...)
{
	// Longer output is cut to 1023 bytes, not overrun. A device name of 255 bytes still fits with
	// the text around it.
	char text[1024];
	va_list ap;

	va_start(ap, fmt);
	// va_start above set ap; the analyzer misses it where a C++ program
	// links this file.
	vsnprintf(text, sizeof(text), fmt, ap); // NOLINT(clang-analyzer-valist.Uninitialized)
	va_end(ap);
	io->print(io->ctx, text);
}

/* A level of 0 to 999 written in plain digits; -1 otherwise. */
static int parse_level(const char *s)
{
	int v = 0;

	// The length limit comes before the arithmetic, so v cannot overflow. "007" gives 7, while
	// "0005" is refused although its value is in range.
	if (*s == '\0' || strlen(s) > 3)
		return -1;
	for (; *s; s++) {
		if (*s < '0' || *s > '9')
			return -1;
		v = v * 10 + (*s - '0');
	}
	return v;
}

static void print_parameters(const struct DriverDevice *d,
    const struct DriverIo *io)
{
	say(io, "Parameters of Tarv device [%s]:\n", d->name);
	for (int i = 0; i < DRIVER_LEVEL_COUNT; i++)
		say(io, "  %-28s %d\n", level_names[i], d->level[i]);
	say(io, "  %-28s %s\n", "Rx tuning", d->config[0] ? "applies" : "does not apply");
	say(io, "  %-28s %s\n", "Tx CTCSS", d->config[1] ? "applies" : "does not apply");
	say(io, "  %-28s %s\n", "Saved", d->saved ? "yes" : "no");
}

/* Show, set, or key the tone with one of the four adjustable levels. */
static int level_command(struct DriverDevice *d, enum DriverLevel level,
    const char *arg, const struct DriverIo *io, struct DriverSlow *slow)
{
	int keyed = 0;

	// The K prefix combines with a level: "K450" sets 450 and keys the tone, "K" keys it at the
	// present level, "450" only sets, and nothing at all shows the level.
	if (*arg == 'K') {
		keyed = 1;
		arg++;
	}
	if (*arg == '\0' && !keyed) {
		say(io, "Current %s of [%s]: %d\n", level_names[level], d->name,
		    d->level[level]);
		return 0;
	}
	if (*arg != '\0') {
		int v = parse_level(arg);

		// A bad level returns before the keying below, so "Kxyz" changes nothing and keys nothing.
		if (v == -1) {
			say(io, "Invalid %s '%s'\n", level_names[level], arg);
			return 0;
		}
		d->level[level] = v;
		d->saved = 0;
		say(io, "%s of [%s] set to %d\n", level_names[level], d->name, v);
	}
	if (keyed) {
		slow->kind = SLOW_KEY;
		// The text takes a copy of the level, because it is printed once the state may have been
		// let go and changed by another command.
		snprintf(slow->text, sizeof(slow->text),
		    "Transmitter keyed with %s at %s %d\n",
		    level == TX_CTCSS ? "CTCSS tone" : "test tone",
		    level_names[level], d->level[level]);
	}
	// Only a level that was set leaves arg non-empty here; keying alone reports no change, so
	// nothing is saved for it.
	return *arg != '\0';
}

// Returns 1 after telling the operator, so the caller just stops. which indexes config: 0 guards
// Rx tuning, 1 guards Tx CTCSS.
static int not_applicable(const struct DriverDevice *d, int which,
    const struct DriverIo *io)
{
	if (d->config[which])
		return 0;
	say(io, "This function does not apply to Tarv device [%s]\n", d->name);
	return 1;
}

/* Carries out one menu-support subcommand; returns 1 when the state changed. */
static int menu_support(struct DriverState *s, const char *arg,
    const struct DriverIo *io, struct DriverSlow *slow)
{
	// Valid only while the list has a device; driver_answer turns an empty list away before
	// calling.
	struct DriverDevice *d = &s->dev[s->active];

	if (strcmp(arg, "0") == 0) {
		say(io, "%d,%d,%d\n", d->config[0], d->config[1], d->config[2]);
		return 0;
	}
	if (strcmp(arg, "1") == 0) {
		for (int i = 0; i < s->count; i++)
			say(io, "%s%s", i ? "," : "", s->dev[i].name);
		say(io, "\n");
		return 0;
	}
	if (strcmp(arg, "2") == 0) {
		print_parameters(d, io);
		return 0;
	}
	switch (arg[0]) {
	case 'a': case 'd': case 'i': {
		enum DriverLevel l = arg[0] == 'a' ? RX_NOISE :
		    arg[0] == 'd' ? RX_CTCSS : RX_VOICE;

		// These requests take no argument. Leaving the switch here, as for "a5", ends at the
		// unknown request message below.
		if (arg[1] != '\0')
			break;
		if (not_applicable(d, 0, io))
			return 0;
		// A repeatable made-up result that differs from run to run of the command: a level of 500
		// becomes 3631 % 1000 = 631. The remainder keeps it within three digits. It is stored at
		// once, before the progress output is played.
		d->level[l] = (d->level[l] * 7 + 131) % 1000;
		d->saved = 0;
		slow->kind = SLOW_DETECT;
		snprintf(slow->text, sizeof(slow->text), "%s", level_names[l]);
		slow->value = d->level[l];
		return 1;
	}
	case 'b':
		if (arg[1] != '\0')
			break;
		slow->kind = SLOW_METER;
		// Carries the number of updates to play, not a reading; a negative one makes the meter run
		// until pause reports the console gone.
		slow->value = io->display_updates;
		return 0;
	case 'c':
		return level_command(d, RX_VOICE, arg + 1, io, slow);
	case 'e':
		if (not_applicable(d, 0, io))
			return 0;
		return level_command(d, SQUELCH, arg + 1, io, slow);
	case 'f':
		return level_command(d, TX_VOICE, arg + 1, io, slow);
	case 'h':
		if (not_applicable(d, 1, io))
			return 0;
		return level_command(d, TX_CTCSS, arg + 1, io, slow);
	case 'j':
		if (arg[1] != '\0')
			break;
		d->saved = 1;
		say(io, "Parameters of Tarv device [%s] saved\n", d->name);
		return 1;
	default:
		break;
	}
	say(io, "Unknown tune request '%s'\n", arg);
	return 0;
}

/* Answers "tarv active" (name NULL) and "tarv active NAME". */
static int switch_device(struct DriverState *s, const char *name,
    const struct DriverIo *io)
{
	if (name == NULL) {
		say(io, "Active Tarv device is [%s]\n", s->dev[s->active].name);
		return 0;
	}
	for (int i = 0; i < s->count; i++) {
		// Device names are compared with case, unlike the command words: "radio3" does not find
		// the sample's "Radio3".
		if (strcmp(s->dev[i].name, name) == 0) {
			s->active = i;
			say(io, "Active Tarv device changed to [%s]\n", name);
			return 1;
		}
	}
	say(io, "Tarv device [%s] not found\n", name);
	return 0;
}

enum DriverCommand driver_command_of(int argc, const char *const *argv)
{
	// The word count is tested first, so no word past the end is read. Extra or lacking words
	// after the match are left for driver_answer to judge.
	if (argc >= 3 && strcasecmp(argv[0], "tarv") == 0 &&
	    strcasecmp(argv[1], "tune") == 0 && strcasecmp(argv[2], "menu-support") == 0)
		return DRIVER_TUNE;
	if (argc >= 2 && strcasecmp(argv[0], "tarv") == 0 &&
	    strcasecmp(argv[1], "active") == 0)
		return DRIVER_ACTIVE;
	return DRIVER_NONE;
}

const char *driver_usage(enum DriverCommand command)
{
	switch (command) {
	case DRIVER_TUNE:
		return tune_usage;
	case DRIVER_ACTIVE:
		return active_usage;
	case DRIVER_NONE:
		break;
	}
	return NULL;
}

enum DriverResult driver_answer(struct DriverState *s, int argc,
    const char *const *argv, const struct DriverIo *io, struct DriverSlow *slow)
{
	enum DriverCommand command = driver_command_of(argc, argv);

	// Cleared before any return, so a caller may play slow whatever the result was.
	slow->kind = SLOW_NONE;
	if (command == DRIVER_NONE)
		return DRIVER_UNKNOWN;
	// A tune request needs exactly one word after menu-support; active takes a name or none.
	if ((command == DRIVER_TUNE && argc != 4) ||
	    (command == DRIVER_ACTIVE && argc > 3))
		return DRIVER_USAGE;
	if (s->count == 0) {
		say(io, "No Tarv devices configured\n");
		return DRIVER_SAME;
	}
	if (command == DRIVER_TUNE)
		return menu_support(s, argv[3], io, slow) ? DRIVER_CHANGED : DRIVER_SAME;
	return switch_device(s, argc == 3 ? argv[2] : NULL, io) ?
	    DRIVER_CHANGED : DRIVER_SAME;
}

static int hex_digit(char c)
{
	if (c >= '0' && c <= '9')
		return c - '0';
	if (c >= 'a' && c <= 'f')
		return c - 'a' + 10;
	if (c >= 'A' && c <= 'F')
		return c - 'A' + 10;
	return -1;
}

void driver_hex(const char *text, char *out)
{
	static const char digits[] = "0123456789abcdef";

	if (*text == '\0') {
		out[0] = '-';
		out[1] = '\0';
		return;
	}
	for (; *text != '\0'; text++) {
		// Unsigned, so that a byte above 127 does not give a negative index into digits.
		unsigned char c = (unsigned char)*text;

		*out++ = digits[c >> 4];
		*out++ = digits[c & 15];
	}
	*out = '\0';
}

int driver_unhex(const char *hex, char *out, size_t size)
{
	size_t len = strlen(hex), n = 0;

	if (strcmp(hex, "-") == 0)
		len = 0;
	else if (len == 0 || len % 2 != 0)
		return -1;
	// One byte is kept for the NUL: with size 256, 510 digits (255 bytes) fit and 512 do not.
	if (len / 2 >= size)
		return -1;
	for (size_t i = 0; i < len; i += 2) {
		int hi = hex_digit(hex[i]), lo = hex_digit(hex[i + 1]);

		// A zero byte is refused because it would end the name early. On this failure out may hold
		// a part without its NUL, so callers must not use it.
		if (hi < 0 || lo < 0 || (hi == 0 && lo == 0))
			return -1;
		out[n++] = (char)(hi * 16 + lo);
	}
	out[n] = '\0';
	return 0;
}

/* Takes one word of driver_set_names into next; the reason when it is bad. */
static const char *take_name(struct DriverState *next, const char *word)
{
	struct DriverDevice *d;

	if (word[0] == '+') {
		size_t have;

		if (next->count == 0)
			return "no name before it to continue";
		d = &next->dev[next->count - 1];
		have = strlen(d->name);
		// "+-" is refused here because driver_unhex would accept "-" as an empty piece. The size
		// passed is what the name has left, so all pieces together stay within 255 bytes.
		if (strcmp(word + 1, "-") == 0 ||
		    driver_unhex(word + 1, d->name + have, sizeof(d->name) - have) != 0)
			return "not hex of up to 255 bytes in all, none of them 00";
		return NULL;
	}
	if (next->count == DRIVER_MAX_DEVICES)
		return "more than 16 names";
	d = &next->dev[next->count];
	memset(d, 0, sizeof(*d));
	if (driver_unhex(word, d->name, sizeof(d->name)) != 0)
		return "not hex of up to 255 bytes, none of them 00, nor -";
	d->config[0] = 1;
	d->config[1] = 1;
	memcpy(d->level, driver_sample.dev[1].level, sizeof(d->level));
	next->count++;
	return NULL;
}

int driver_set_names(struct DriverState *s, int append, int count,
    const char *const *words, const struct DriverIo *io)
{
	// Words are applied to a copy, which replaces the caller's state only after the last one
	// proves good. One bad word therefore drops the good ones before it too.
	struct DriverState next;

	if (append) {
		next = *s;
	} else {
		// Zeroing also makes index 0 the active device. With no words this leaves an empty list.
		memset(&next, 0, sizeof(next));
	}
	for (int i = 0; i < count; i++) {
		const char *why = take_name(&next, words[i]);

		if (why != NULL) {
			say(io, "Invalid name '%.*s': %s\n", 2 * DRIVER_NAME_SIZE,
			    words[i], why);
			return -1;
		}
	}
	*s = next;
	return 0;
}

/* A meter line that changes in place, as the driver's level display does. */
static int play_meter(int updates, const struct DriverIo *io)
{
	for (int i = 0; updates < 0 || i < updates; i++) {
		// Steps through 0, 37, 74, 11 and so on, always below 100, so the bar has at most 19
		// marks: 37 gives 7 of them.
		int v = (i * 37) % 100;
		char bar[21];

		memset(bar, ' ', 20);
		memset(bar, '#', (size_t)(v / 5));
		bar[20] = '\0';
		// The carriage return without a line feed redraws the same line; the line feed comes only
		// after the last update.
		say(io, "\rRx level: [%s] %3d%%", bar, v);
		if (io->pause(io->ctx, 50))
			return -1;
	}
	say(io, "\n");
	return 0;
}

/* Reports progress over a second or two, then the value found. */
static int play_detect(const struct DriverSlow *slow, const struct DriverIo *io)
{
	// The stall applies even when fast is set, and comes before the first byte, so a reader sees
	// true silence.
	if (io->stall_ms > 0 && io->pause(io->ctx, io->stall_ms))
		return -1;
	say(io, "Auto-detecting %s", slow->text);
	for (int i = 0; i < 4; i++) {
		if (!io->fast && io->pause(io->ctx, 400))
			return -1;
		say(io, ".");
	}
	say(io, "\n%s detected: %d\n", slow->text, slow->value);
	return 0;
}

// Needs no device state: slow holds its own text and value, so this can run without the lock.
int driver_play_slow(const struct DriverSlow *slow, const struct DriverIo *io)
{
	switch (slow->kind) {
	case SLOW_METER:
		return play_meter(slow->value, io);
	case SLOW_DETECT:
		return play_detect(slow, io);
	case SLOW_KEY:
		say(io, "%s", slow->text);
		// If the console goes away during the wait, the closing "unkeyed" line is never printed.
		if (!io->fast && io->pause(io->ctx, 1000))
			return -1;
		say(io, "Transmitter unkeyed\n");
		return 0;
	case SLOW_NONE:
		break;
	}
	return 0;
}
