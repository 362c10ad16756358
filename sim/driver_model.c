/* The stand-in driver: three sample devices, the tune subcommands, device
 * switching, the level display, auto-detection and tone keying. */
#include "driver_model.h"

#include <stdarg.h>
#include <stdio.h>
#include <string.h>

const struct DriverState driver_sample = {
	1, 3, {
		{ "radio2", { 1, 0, 0 }, { 500, 300, 500, 500, 120, 240 }, 0 },
		{ "radio1", { 1, 1, 0 }, { 450, 350, 600, 200, 110, 230 }, 0 },
		{ "Radio3", { 0, 0, 1 }, { 500, 500, 500, 500, 0, 0 }, 0 },
	},
};

static const char *const level_names[DRIVER_LEVEL_COUNT] = {
	"Rx voice level", "Rx squelch level", "Tx voice level",
	"Tx CTCSS modulation level", "Rx noise level", "Rx CTCSS level",
};

static const char tune_prefix[] = "tarv tune menu-support ";
static const char active_command[] = "tarv active";

static void say(const struct DriverIo *io, const char *fmt, ...)
    __attribute__((format(printf, 2, 3)));

static void say(const struct DriverIo *io, const char *fmt, ...)
{
	char text[512];
	va_list ap;

	va_start(ap, fmt);
	vsnprintf(text, sizeof(text), fmt, ap);
	va_end(ap);
	io->print(io->ctx, text);
}

/* A level of 0 to 999 written in plain digits; -1 otherwise. */
static int parse_level(const char *s)
{
	int v = 0;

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
		snprintf(slow->text, sizeof(slow->text),
		    "Transmitter keyed with %s at %s %d\n",
		    level == TX_CTCSS ? "CTCSS tone" : "test tone",
		    level_names[level], d->level[level]);
	}
	return *arg != '\0';
}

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

		if (arg[1] != '\0')
			break;
		if (not_applicable(d, 0, io))
			return 0;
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
		if (strcmp(s->dev[i].name, name) == 0) {
			s->active = i;
			say(io, "Active Tarv device changed to [%s]\n", name);
			return 1;
		}
	}
	say(io, "Tarv device [%s] not found\n", name);
	return 0;
}

int driver_answer(struct DriverState *s, const char *command,
    const struct DriverIo *io, struct DriverSlow *slow)
{
	size_t tune_len = sizeof(tune_prefix) - 1;
	size_t active_len = sizeof(active_command) - 1;

	slow->kind = SLOW_NONE;
	if (strncmp(command, tune_prefix, tune_len) != 0 &&
	    strncmp(command, active_command, active_len) != 0)
		return -1;
	if (s->count == 0) {
		say(io, "No Tarv devices configured\n");
		return 0;
	}
	if (strncmp(command, tune_prefix, tune_len) == 0)
		return menu_support(s, command + tune_len, io, slow);
	if (command[active_len] == '\0')
		return switch_device(s, NULL, io);
	if (command[active_len] == ' ')
		return switch_device(s, command + active_len + 1, io);
	return -1;
}

/* A meter line that changes in place, as the driver's level display does. */
static int play_meter(int updates, const struct DriverIo *io)
{
	for (int i = 0; updates < 0 || i < updates; i++) {
		int v = (i * 37) % 100;
		char bar[21];

		memset(bar, ' ', 20);
		memset(bar, '#', (size_t)(v / 5));
		bar[20] = '\0';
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

int driver_play_slow(const struct DriverSlow *slow, const struct DriverIo *io)
{
	switch (slow->kind) {
	case SLOW_METER:
		return play_meter(slow->value, io);
	case SLOW_DETECT:
		return play_detect(slow, io);
	case SLOW_KEY:
		say(io, "%s", slow->text);
		if (!io->fast && io->pause(io->ctx, 1000))
			return -1;
		say(io, "Transmitter unkeyed\n");
		return 0;
	case SLOW_NONE:
		break;
	}
	return 0;
}
