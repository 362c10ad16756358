// A stand-in for "asterisk -rx TEXT" with the tarv driver loaded: answers the
// menu's commands from a state file, and misbehaves on request for tests.
//
// Environment:
//   TARV_SIM_STATE     state file (default: tarv-sim.state in the working folder)
//   TARV_SIM_LOG       append every argument vector to this file
//   TARV_SIM_FAULTS    "COMMAND=MODE;..." misbehaviour for exact command texts:
//                      empty, none, nul, long, nolf, endless, silent, megabyte,
//                      fds, stdio, nulbytes, reply:TEXT (a line), raw:TEXT
//                      (no line feed), late:TEXT (a line after 300 ms),
//                      exit:STATUS
//   TARV_SIM_FAST      when set, auto-detect and tone keying take no time
//   TARV_SIM_DISPLAY_LINES  the level display ends after this many updates
//   TARV_SIM_LIFETIME  seconds after which any process ends (default 20)
// "tarv-sim --reset" writes the sample state: three devices.
#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <time.h>
#include <unistd.h>

enum { MAX_DEVICES = 16, NAME_SIZE = 64, PATH_SIZE = 4096 };

enum Level { RX_VOICE, SQUELCH, TX_VOICE, TX_CTCSS, RX_NOISE, RX_CTCSS,
	LEVEL_COUNT };

static const char *const level_names[LEVEL_COUNT] = {
	"Rx voice level", "Rx squelch level", "Tx voice level",
	"Tx CTCSS modulation level", "Rx noise level", "Rx CTCSS level",
};

struct Device {
	char name[NAME_SIZE];
	int config[3];
	int level[LEVEL_COUNT];
	int saved;
};

struct State {
	int active;
	int count;
	struct Device dev[MAX_DEVICES];
};

static const struct State sample_state = {
	1, 3, {
		{ "radio2", { 1, 0, 0 }, { 500, 300, 500, 500, 120, 240 }, 0 },
		{ "radio1", { 1, 1, 0 }, { 450, 350, 600, 200, 110, 230 }, 0 },
		{ "Radio3", { 0, 0, 1 }, { 500, 500, 500, 500, 0, 0 }, 0 },
	},
};

static int fast_mode;

// Output that takes time is written after the state lock is let go, so that
// overlapping processes never wait for a meter or a keyed tone.
enum SlowKind { SLOW_NONE, SLOW_METER, SLOW_DETECT, SLOW_KEY };

static struct {
	enum SlowKind kind;
	char text[160];
	int value;
} slow;

static void die(const char *what)
{
	perror(what);
	exit(1);
}

static void state_path(char *buf, size_t size)
{
	const char *p = getenv("TARV_SIM_STATE");

	snprintf(buf, size, "%s", p && *p ? p : "tarv-sim.state");
}

// A whole number from text, or fallback when the text is not one.
static int to_int(const char *text, int fallback)
{
	char *end;
	long v;

	if (text == NULL || *text == '\0')
		return fallback;
	errno = 0;
	v = strtol(text, &end, 10);
	return errno || *end != '\0' || v < -1000000 || v > 1000000 ? fallback : (int)v;
}

static int env_int(const char *name, int fallback)
{
	return to_int(getenv(name), fallback);
}

// Reads up to max blank-separated numbers after *p; returns how many.
static int read_numbers(const char *p, int *out, int max)
{
	int n = 0;

	while (n < max) {
		char *end;
		long v;

		errno = 0;
		v = strtol(p, &end, 10);
		if (end == p || errno || v < -1000000 || v > 1000000)
			break;
		out[n++] = (int)v;
		p = end;
	}
	return n;
}

static void sleep_ms(int ms)
{
	struct timespec ts = { ms / 1000, (long)(ms % 1000) * 1000000L };

	while (nanosleep(&ts, &ts) == -1 && errno == EINTR) {
		// sleep the rest after a signal
	}
}

// Takes the state lock, shared by every simulator process on this state.
static int lock_state(const char *path)
{
	char lock[PATH_SIZE + 8];
	int fd;

	snprintf(lock, sizeof(lock), "%s.lock", path);
	if ((fd = open(lock, O_RDWR | O_CREAT | O_CLOEXEC, 0600)) == -1)
		die("tarv-sim: lock");
	while (flock(fd, LOCK_EX) == -1)
		if (errno != EINTR)
			die("tarv-sim: flock");
	return fd;
}

static void load_state(const char *path, struct State *s)
{
	char line[512];
	FILE *f = fopen(path, "r");
	struct Device *d;

	if (f == NULL) {
		*s = sample_state;
		return;
	}
	memset(s, 0, sizeof(*s));
	while (fgets(line, sizeof(line), f) != NULL) {
		int v[10];
		size_t len;

		if (strncmp(line, "active ", 7) == 0) {
			if (read_numbers(line + 7, v, 1) == 1)
				s->active = v[0];
			continue;
		}
		if (strncmp(line, "device ", 7) != 0 || s->count == MAX_DEVICES)
			continue;
		d = &s->dev[s->count];
		len = strcspn(line + 7, " ");
		if (len == 0 || len >= NAME_SIZE ||
		    read_numbers(line + 7 + len, v, 10) != 10)
			continue;
		memcpy(d->name, line + 7, len);
		d->name[len] = '\0';
		memcpy(d->config, v, sizeof(d->config));
		memcpy(d->level, v + 3, sizeof(d->level));
		d->saved = v[9];
		s->count++;
	}
	fclose(f);
	if (s->active < 0 || s->active >= s->count)
		s->active = 0;
}

// Writes the state beside its file and renames it over, so that a reader
// never sees half a state.
static void save_state(const char *path, const struct State *s)
{
	char tmp[PATH_SIZE + 16];
	FILE *f;

	snprintf(tmp, sizeof(tmp), "%s.tmp%ld", path, (long)getpid());
	if ((f = fopen(tmp, "w")) == NULL)
		die("tarv-sim: state");
	fprintf(f, "active %d\n", s->active);
	for (int i = 0; i < s->count; i++) {
		const struct Device *d = &s->dev[i];

		fprintf(f, "device %s %d %d %d %d %d %d %d %d %d %d\n", d->name,
		    d->config[0], d->config[1], d->config[2], d->level[0],
		    d->level[1], d->level[2], d->level[3], d->level[4],
		    d->level[5], d->saved);
	}
	if (fclose(f) != 0 || rename(tmp, path) != 0)
		die("tarv-sim: state");
}

// One line per invocation: every argument in brackets, so blanks show.
static void log_arguments(int argc, char **argv)
{
	const char *path = getenv("TARV_SIM_LOG");
	char line[8192];
	size_t len = 0;
	int fd;

	if (path == NULL || *path == '\0')
		return;
	for (int i = 0; i < argc && len < sizeof(line) - 1; i++)
		len += (size_t)snprintf(line + len, sizeof(line) - len, "%s[%s]",
		    i ? " " : "", argv[i]);
	if (len > sizeof(line) - 2)
		len = sizeof(line) - 2;
	line[len++] = '\n';
	// One append per line keeps overlapping processes' lines whole.
	if ((fd = open(path, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600)) == -1)
		die("tarv-sim: log");
	if (write(fd, line, len) != (ssize_t)len)
		die("tarv-sim: log");
	close(fd);
}

static void out(const char *text)
{
	fputs(text, stdout);
	fflush(stdout);
}

// The requested misbehaviour for this command text, or NULL.
static const char *fault_for(const char *command, char *buf, size_t size)
{
	const char *faults = getenv("TARV_SIM_FAULTS");
	size_t clen = strlen(command);

	if (faults == NULL)
		return NULL;
	for (const char *p = faults; *p != '\0';) {
		const char *end = strchr(p, ';');
		size_t len = end ? (size_t)(end - p) : strlen(p);

		if (len > clen && strncmp(p, command, clen) == 0 && p[clen] == '=') {
			snprintf(buf, size, "%.*s", (int)(len - clen - 1), p + clen + 1);
			return buf;
		}
		p += len + (end ? 1 : 0);
	}
	return NULL;
}

// A meter line that changes in place, as the driver's level display does.
static void stream_meter(int updates)
{
	char line[80];

	for (int i = 0; updates < 0 || i < updates; i++) {
		int v = (i * 37) % 100;
		char bar[21];

		memset(bar, ' ', 20);
		memset(bar, '#', (size_t)(v / 5));
		bar[20] = '\0';
		snprintf(line, sizeof(line), "\rRx level: [%s] %3d%%", bar, v);
		out(line);
		sleep_ms(50);
	}
	out("\n");
}

// Prints the descriptors this process inherited, as "0,1,2".
static void list_descriptors(void)
{
	DIR *d = opendir("/proc/self/fd");
	struct dirent *e;
	int first = 1;

	if (d == NULL)
		die("tarv-sim: /proc/self/fd");
	while ((e = readdir(d)) != NULL) {
		if (e->d_name[0] == '.' || to_int(e->d_name, -1) == dirfd(d))
			continue;
		printf("%s%s", first ? "" : ",", e->d_name);
		first = 0;
	}
	closedir(d);
	putchar('\n');
}

// Tells what standard input is, then writes to both output streams.
static void report_stdio(void)
{
	struct stat st;
	int is_null = fstat(STDIN_FILENO, &st) == 0 && S_ISCHR(st.st_mode) &&
	    major(st.st_rdev) == 1 && minor(st.st_rdev) == 3;

	printf("stdin is %s\n", is_null ? "/dev/null" : "something else");
	fflush(stdout);
	fputs("to stderr\n", stderr);
	out("to stdout\n");
}

static int run_fault(const char *mode)
{
	if (strcmp(mode, "empty") == 0) {
		out("\n");
	} else if (strcmp(mode, "none") == 0) {
	} else if (strcmp(mode, "nul") == 0) {
		fwrite("\0radio1,radio2\n", 1, 15, stdout);
	} else if (strcmp(mode, "long") == 0) {
		for (int i = 0; i < 300; i++)
			putchar('0' + i % 10);
		out("\n");
	} else if (strcmp(mode, "nolf") == 0) {
		out("output without a line feed");
	} else if (strcmp(mode, "endless") == 0) {
		stream_meter(-1);
	} else if (strcmp(mode, "silent") == 0) {
		for (;;)
			pause();
	} else if (strcmp(mode, "megabyte") == 0) {
		char chunk[64];

		memset(chunk, 'm', sizeof(chunk) - 1);
		chunk[sizeof(chunk) - 1] = '\n';
		for (int i = 0; i < 16384; i++)
			fwrite(chunk, 1, sizeof(chunk), stdout);
	} else if (strcmp(mode, "stdio") == 0) {
		report_stdio();
	} else if (strcmp(mode, "fds") == 0) {
		list_descriptors();
	} else if (strcmp(mode, "nulbytes") == 0) {
		fwrite("a\0b\0c\n", 1, 6, stdout);
	} else if (strncmp(mode, "reply:", 6) == 0) {
		printf("%s\n", mode + 6);
	} else if (strncmp(mode, "raw:", 4) == 0) {
		out(mode + 4);
	} else if (strncmp(mode, "late:", 5) == 0) {
		sleep_ms(300);
		printf("%s\n", mode + 5);
	} else if (strncmp(mode, "exit:", 5) == 0) {
		return to_int(mode + 5, 1);
	} else {
		fprintf(stderr, "tarv-sim: unknown fault mode '%s'\n", mode);
		return 1;
	}
	fflush(stdout);
	return 0;
}

// Parses a level of 0 to 999 written in plain digits; -1 otherwise.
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

static void print_parameters(const struct Device *d)
{
	printf("Parameters of Tarv device [%s]:\n", d->name);
	for (int i = 0; i < LEVEL_COUNT; i++)
		printf("  %-28s %d\n", level_names[i], d->level[i]);
	printf("  %-28s %s\n", "Rx tuning", d->config[0] ? "applies" : "does not apply");
	printf("  %-28s %s\n", "Tx CTCSS", d->config[1] ? "applies" : "does not apply");
	printf("  %-28s %s\n", "Saved", d->saved ? "yes" : "no");
}

// Reports progress over a second or two, then the value found.
static void auto_detect(const char *what, int value)
{
	printf("Auto-detecting %s", what);
	fflush(stdout);
	for (int i = 0; i < 4; i++) {
		if (!fast_mode)
			sleep_ms(400);
		out(".");
	}
	printf("\n%s detected: %d\n", what, value);
}

// Show, set, or key the tone with one of the four adjustable levels.
static int level_command(struct Device *d, enum Level level, const char *arg)
{
	int keyed = 0;

	if (*arg == 'K') {
		keyed = 1;
		arg++;
	}
	if (*arg == '\0' && !keyed) {
		printf("Current %s of [%s]: %d\n", level_names[level], d->name,
		    d->level[level]);
		return 0;
	}
	if (*arg != '\0') {
		int v = parse_level(arg);

		if (v == -1) {
			printf("Invalid %s '%s'\n", level_names[level], arg);
			return 0;
		}
		d->level[level] = v;
		d->saved = 0;
		printf("%s of [%s] set to %d\n", level_names[level], d->name, v);
	}
	if (keyed) {
		slow.kind = SLOW_KEY;
		snprintf(slow.text, sizeof(slow.text),
		    "Transmitter keyed with %s at %s %d\n",
		    level == TX_CTCSS ? "CTCSS tone" : "test tone",
		    level_names[level], d->level[level]);
	}
	return *arg != '\0';
}

static void play_slow_output(void)
{
	switch (slow.kind) {
	case SLOW_METER:
		stream_meter(slow.value);
		break;
	case SLOW_DETECT:
		auto_detect(slow.text, slow.value);
		break;
	case SLOW_KEY:
		out(slow.text);
		if (!fast_mode)
			sleep_ms(1000);
		out("Transmitter unkeyed\n");
		break;
	case SLOW_NONE:
		break;
	}
	fflush(stdout);
}

static int not_applicable(const struct Device *d, int which)
{
	if (d->config[which])
		return 0;
	printf("This function does not apply to Tarv device [%s]\n", d->name);
	return 1;
}

// Carries out one menu-support subcommand; returns 1 when the state changed.
static int menu_support(struct State *s, const char *arg)
{
	struct Device *d = &s->dev[s->active];

	if (strcmp(arg, "0") == 0) {
		printf("%d,%d,%d\n", d->config[0], d->config[1], d->config[2]);
		return 0;
	}
	if (strcmp(arg, "1") == 0) {
		for (int i = 0; i < s->count; i++)
			printf("%s%s", i ? "," : "", s->dev[i].name);
		putchar('\n');
		return 0;
	}
	if (strcmp(arg, "2") == 0) {
		print_parameters(d);
		return 0;
	}
	switch (arg[0]) {
	case 'a': case 'd': case 'i':
		if (arg[1] != '\0')
			break;
		if (not_applicable(d, 0))
			return 0;
		{
			enum Level l = arg[0] == 'a' ? RX_NOISE :
			    arg[0] == 'd' ? RX_CTCSS : RX_VOICE;

			d->level[l] = (d->level[l] * 7 + 131) % 1000;
			d->saved = 0;
			slow.kind = SLOW_DETECT;
			snprintf(slow.text, sizeof(slow.text), "%s", level_names[l]);
			slow.value = d->level[l];
		}
		return 1;
	case 'b':
		if (arg[1] != '\0')
			break;
		slow.kind = SLOW_METER;
		slow.value = env_int("TARV_SIM_DISPLAY_LINES", -1);
		return 0;
	case 'c':
		return level_command(d, RX_VOICE, arg + 1);
	case 'e':
		if (not_applicable(d, 0))
			return 0;
		return level_command(d, SQUELCH, arg + 1);
	case 'f':
		return level_command(d, TX_VOICE, arg + 1);
	case 'h':
		if (not_applicable(d, 1))
			return 0;
		return level_command(d, TX_CTCSS, arg + 1);
	case 'j':
		if (arg[1] != '\0')
			break;
		d->saved = 1;
		printf("Parameters of Tarv device [%s] saved\n", d->name);
		return 1;
	default:
		break;
	}
	printf("Unknown tune request '%s'\n", arg);
	return 0;
}

// Answers "tarv active" (name NULL) and "tarv active NAME".
static int active_command(struct State *s, const char *name)
{
	if (name == NULL) {
		printf("Active Tarv device is [%s]\n", s->dev[s->active].name);
		return 0;
	}
	for (int i = 0; i < s->count; i++) {
		if (strcmp(s->dev[i].name, name) == 0) {
			s->active = i;
			printf("Active Tarv device changed to [%s]\n", name);
			return 1;
		}
	}
	printf("Tarv device [%s] not found\n", name);
	return 0;
}

int main(int argc, char **argv)
{
	char path[PATH_SIZE], fault[4096];
	struct State s;
	const char *command, *mode;
	int lock, changed = 0;

	state_path(path, sizeof(path));
	if (argc == 2 && strcmp(argv[1], "--reset") == 0) {
		lock = lock_state(path);
		save_state(path, &sample_state);
		close(lock);
		return 0;
	}
	log_arguments(argc, argv);
	// No process of ours outlives a test, whatever it was asked to do.
	alarm((unsigned)env_int("TARV_SIM_LIFETIME", 20));
	if (argc != 3 || strcmp(argv[1], "-rx") != 0) {
		fprintf(stderr, "usage: asterisk -rx COMMAND\n");
		return 1;
	}
	command = argv[2];
	fast_mode = getenv("TARV_SIM_FAST") != NULL;
	if ((mode = fault_for(command, fault, sizeof(fault))) != NULL)
		return run_fault(mode);

	lock = lock_state(path);
	load_state(path, &s);
	if (s.count == 0) {
		out("No Tarv devices configured\n");
		return 0;
	}
	if (strncmp(command, "tarv tune menu-support ", 23) == 0)
		changed = menu_support(&s, command + 23);
	else if (strcmp(command, "tarv active") == 0)
		changed = active_command(&s, NULL);
	else if (strncmp(command, "tarv active ", 12) == 0)
		changed = active_command(&s, command + 12);
	else
		printf("No such command '%s' (type 'core show help %s' for other possible commands)\n",
		    command, command);
	if (changed)
		save_state(path, &s);
	close(lock);
	fflush(stdout);
	play_slow_output();
	return 0;
}
