// A stand-in for "asterisk -rx TEXT" with the tarv driver loaded: answers the
// menu's commands from a state file, and misbehaves on request for tests.
//
// Environment:
//   TARV_SIM_STATE     state file (default: tarv-sim.state in the working folder)
//   TARV_SIM_LOG       append every argument vector to this file, and to
//                      LOG.words the words of each command that reaches the
//                      driver, in hex ("-": an empty word), as the test module
//                      prints them for "tarv test words"
//   TARV_SIM_FAULTS    "COMMAND=MODE;..." misbehaviour for exact command texts:
//                      empty, none, nul, long, nolf, endless, flood, silent,
//                      megabyte, fds, stdio, nulbytes, reply:TEXT (a line), raw:TEXT
//                      (no line feed), hex:HEX (those bytes, NUL too, as they
//                      stand), late:TEXT (a line after 300 ms), gated:TEXT (a
//                      line once the file TARV_SIM_GATE exists), exit:STATUS,
//                      drip:TEXT (TEXT a byte every 300 ms, then a line
//                      feed); and, acted on before anything is written or
//                      logged, as a console that has not yet connected:
//                      slow:MS (MS milliseconds first, then as usual, with
//                      TARV_SIM_WARNING), refuse:MS (MS milliseconds, then
//                      the complaint of a console that reached no server;
//                      the command is never logged)
//   TARV_SIM_FAST      when set, auto-detect and tone keying take no time
//   TARV_SIM_DISPLAY_LINES  the level display ends after this many updates
//   TARV_SIM_LIFETIME  seconds after which any process ends (default 20)
//   TARV_SIM_WARNING   a line written to standard error first of all, before
//                      the command is logged: a console's start-up warning,
//                      written before it connects, so that one killed by its
//                      closed pipe never delivers its command
// A file STATE.server holding "down" makes it answer as a console whose
// server is not running; "nodriver", as a server without the tarv driver.
// "tarv-sim --reset" writes the sample state: three devices. The text is split
// into words as the console does; one longer than the console takes, or
// without words, is not run. "tarv test names HEX..." and "tarv test
// names-add HEX..." set the device list as the test module does.
#include <ctype.h>
#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <time.h>
#include <unistd.h>

#include <string>

#include "driver_model.h"

enum {
	PATH_SIZE = 4096,
	// The console reads "cli quit after ", the text and a NUL in one
	// buffer of 512 bytes; a longer text never reaches a handler.
	CONSOLE_TEXT_MAX = 512 - 15 - 1,
	CONSOLE_MAX_ARGS = 64,	// AST_MAX_ARGS: words past 63 are cut off
	STATE_LINE_SIZE = 2048	// "device", a name in hex and ten numbers
};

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

static void load_state(const char *path, struct DriverState *s)
{
	char line[STATE_LINE_SIZE];
	FILE *f = fopen(path, "r");
	struct DriverDevice *d;

	if (f == NULL) {
		*s = driver_sample;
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
		if (strncmp(line, "device ", 7) != 0 || s->count == DRIVER_MAX_DEVICES)
			continue;
		d = &s->dev[s->count];
		// The name is hex, so that blanks and any other byte survive.
		len = strcspn(line + 7, " ");
		if (len == 0 || len > (size_t)2 * (DRIVER_NAME_SIZE - 1) ||
		    read_numbers(line + 7 + len, v, 10) != 10)
			continue;
		line[7 + len] = '\0';
		if (driver_unhex(line + 7, d->name, sizeof(d->name)) != 0)
			continue;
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
static void save_state(const char *path, const struct DriverState *s)
{
	char tmp[PATH_SIZE + 16];
	FILE *f;

	snprintf(tmp, sizeof(tmp), "%s.tmp%ld", path, (long)getpid());
	if ((f = fopen(tmp, "w")) == NULL)
		die("tarv-sim: state");
	fprintf(f, "active %d\n", s->active);
	for (int i = 0; i < s->count; i++) {
		const struct DriverDevice *d = &s->dev[i];
		char name[2 * DRIVER_NAME_SIZE];

		driver_hex(d->name, name);
		fprintf(f, "device %s %d %d %d %d %d %d %d %d %d %d\n", name,
		    d->config[0], d->config[1], d->config[2], d->level[0],
		    d->level[1], d->level[2], d->level[3], d->level[4],
		    d->level[5], d->saved);
	}
	if (fclose(f) != 0 || rename(tmp, path) != 0)
		die("tarv-sim: state");
}

// One append per line keeps overlapping processes' lines whole.
static void append_line(const char *path, const char *line, size_t len)
{
	int fd = open(path, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);

	if (fd == -1 || write(fd, line, len) != (ssize_t)len)
		die(path);
	close(fd);
}

// One line per invocation: every argument in brackets, so blanks show.
static void log_arguments(int argc, char **argv)
{
	const char *path = getenv("TARV_SIM_LOG");
	char line[8192];
	size_t len = 0;

	if (path == NULL || *path == '\0')
		return;
	for (int i = 0; i < argc && len < sizeof(line) - 1; i++)
		len += (size_t)snprintf(line + len, sizeof(line) - len, "%s[%s]",
		    i ? " " : "", argv[i]);
	if (len > sizeof(line) - 2)
		len = sizeof(line) - 2;
	line[len++] = '\n';
	append_line(path, line, len);
}

// One line per command that reaches the driver: its words in hex.
static void log_words(int argc, const char *const *words)
{
	const char *path = getenv("TARV_SIM_LOG");
	char file[PATH_SIZE + 8], line[2 * CONSOLE_TEXT_MAX + CONSOLE_MAX_ARGS + 2];
	size_t len = 0;

	if (path == NULL || *path == '\0')
		return;
	snprintf(file, sizeof(file), "%s.words", path);
	for (int i = 0; i < argc; i++) {
		if (i > 0)
			line[len++] = ' ';
		driver_hex(words[i], line + len);
		len += strlen(line + len);
	}
	line[len++] = '\n';
	append_line(file, line, len);
}

static void out(const char *text)
{
	fputs(text, stdout);
	fflush(stdout);
}

// What a console that reached no server says.
static const char not_connected[] = "Unable to connect to remote asterisk (does "
    "/var/run/asterisk/asterisk.ctl exist?)\n";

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

// The answer of a command that changes the state is held until the state
// is saved: in the server a change stands even when its console dies.
static std::string *held_output;

static void print_out(void *ctx, const char *text)
{
	(void)ctx;
	if (held_output != nullptr)
		held_output->append(text);
	else
		out(text);
}

static int pause_ms(void *ctx, int ms)
{
	(void)ctx;
	sleep_ms(ms);
	return 0;
}

// Splits text into words as the console's parse_args does: leading white
// space skipped; blanks and tabs end a word outside double quotes; a quote
// toggles quoting and is dropped, opening a word (maybe empty) after white
// space; a backslash takes the next byte as it is; past 62 words the next
// byte ends the split. The words go into buf, of strlen(text) + 1 bytes.
static int console_split(const char *text, char *buf, const char **words)
{
	int n = 0, quoted = 0, escaped = 0, blank = 1;
	char *cur = buf;
	const char *s = text;

	while (*s != '\0' && strchr(" \t\n\v\f\r", *s) != NULL)
		s++;
	for (; *s != '\0'; s++) {
		if (n >= CONSOLE_MAX_ARGS - 1)
			break;
		if (*s == '"' && !escaped) {
			quoted = !quoted;
			if (quoted && blank) {
				words[n++] = cur;
				blank = 0;
			}
		} else if ((*s == ' ' || *s == '\t') && !quoted && !escaped) {
			if (!blank) {
				*cur++ = '\0';
				blank = 1;
			}
		} else if (*s == '\\' && !escaped) {
			escaped = 1;
		} else {
			if (blank) {
				words[n++] = cur;
				blank = 0;
			}
			*cur++ = *s;
			escaped = 0;
		}
	}
	*cur = '\0';
	words[n] = NULL;
	return n;
}

// The words a handler would get from text, or 0 when the console runs
// nothing: a text too long for it to read whole, or one without words.
static int console_takes(const char *text, char *buf, const char **words)
{
	if (strlen(text) > CONSOLE_TEXT_MAX)
		return 0;
	return console_split(text, buf, words);
}

enum ServerState { SERVER_UP, SERVER_DOWN, SERVER_NO_DRIVER };

// What the file beside the state says of the server: "down" (not running),
// "nodriver" (running without the tarv driver); up when absent.
static enum ServerState server_state(const char *state)
{
	char path[PATH_SIZE + 8], word[16] = "";
	FILE *f;

	snprintf(path, sizeof(path), "%s.server", state);
	if ((f = fopen(path, "r")) == NULL)
		return SERVER_UP;
	if (fscanf(f, "%15s", word) != 1)
		word[0] = '\0';
	fclose(f);
	if (strcmp(word, "down") == 0)
		return SERVER_DOWN;
	return strcmp(word, "nodriver") == 0 ? SERVER_NO_DRIVER : SERVER_UP;
}

// The console's answer to a command nobody registered. Its help names the
// words it could match and the first that failed, in practice the first
// two, joined in its 80-byte buffer.
static void no_such_command(const char *command, int argc, const char *const *words)
{
	char best[80];

	snprintf(best, sizeof(best), "%s%s%s", words[0], argc > 1 ? " " : "",
	    argc > 1 ? words[1] : "");
	printf("No such command '%s' (type 'core show help %s' for other possible commands)\n",
	    command, best);
}

static const struct DriverIo *sim_io(void)
{
	static struct DriverIo io = { print_out, pause_ms, NULL, 0, -1, 0 };

	io.fast = getenv("TARV_SIM_FAST") != NULL;
	io.display_updates = env_int("TARV_SIM_DISPLAY_LINES", -1);
	return &io;
}

// Writes the bytes that hex spells, two digits each, NUL included.
static void write_hex(const char *hex)
{
	for (; isxdigit((unsigned char)hex[0]) && isxdigit((unsigned char)hex[1]);
	    hex += 2) {
		char pair[3] = { hex[0], hex[1], '\0' };

		putchar((int)strtol(pair, NULL, 16));
	}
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
		struct DriverSlow meter = { SLOW_METER, "", -1 };

		driver_play_slow(&meter, sim_io());
	} else if (strcmp(mode, "flood") == 0) {
		char chunk[4096];

		// As fast as the pipe takes it, so its reader always has a byte.
		memset(chunk, 'f', sizeof(chunk));
		while (write(STDOUT_FILENO, chunk, sizeof(chunk)) > 0) {
			// until the reader goes or the lifetime ends
		}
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
	} else if (strncmp(mode, "hex:", 4) == 0) {
		write_hex(mode + 4);
	} else if (strncmp(mode, "late:", 5) == 0) {
		sleep_ms(300);
		printf("%s\n", mode + 5);
	} else if (strncmp(mode, "gated:", 6) == 0) {
		const char *gate = getenv("TARV_SIM_GATE");

		// Until the test opens the gate; the lifetime bounds the wait.
		while (gate != NULL && access(gate, F_OK) == -1)
			sleep_ms(5);
		printf("%s\n", mode + 6);
	} else if (strncmp(mode, "drip:", 5) == 0) {
		for (const char *c = mode + 5; *c != '\0'; c++) {
			putchar(*c);
			fflush(stdout);
			sleep_ms(300);
		}
		out("\n");
	} else if (strncmp(mode, "exit:", 5) == 0) {
		return to_int(mode + 5, 1);
	} else {
		fprintf(stderr, "tarv-sim: unknown fault mode '%s'\n", mode);
		return 1;
	}
	fflush(stdout);
	return 0;
}

// "tarv test names ..." and "names-add ...", the test module's commands that
// set the device list; 0 when the words are not one of them.
static int set_names(const char *path, int argc, const char *const *words)
{
	struct DriverState s;
	int lock, append;

	if (argc < 3 || strcasecmp(words[0], "tarv") != 0 ||
	    strcasecmp(words[1], "test") != 0)
		return 0;
	append = strcmp(words[2], "names-add") == 0;
	if (!append && strcmp(words[2], "names") != 0) {
		fprintf(stderr, "tarv-sim: of the test commands only names and "
		    "names-add are simulated\n");
		exit(1);
	}
	lock = lock_state(path);
	load_state(path, &s);
	if (driver_set_names(&s, append, argc - 3, words + 3, sim_io()) == 0)
		save_state(path, &s);
	close(lock);
	return 1;
}

int main(int argc, char **argv)
{
	char path[PATH_SIZE], fault[4096], buf[CONSOLE_TEXT_MAX + 1];
	const char *words[CONSOLE_MAX_ARGS];
	std::string answer;
	struct DriverState s;
	struct DriverSlow slow;
	const char *command, *mode;
	enum ServerState server;
	enum DriverCommand kind;
	enum DriverResult result;
	int lock, n;

	// A console slow to start, or refused, before it writes anything.
	if (argc == 3 && (mode = fault_for(argv[2], fault, sizeof(fault))) != NULL) {
		alarm((unsigned)env_int("TARV_SIM_LIFETIME", 20));
		if (strncmp(mode, "slow:", 5) == 0)
			sleep_ms(to_int(mode + 5, 0));
		if (strncmp(mode, "refuse:", 7) == 0) {
			sleep_ms(to_int(mode + 7, 0));
			fputs(not_connected, stderr);
			return 1;
		}
	}
	if (getenv("TARV_SIM_WARNING") != NULL && argc == 3)
		fprintf(stderr, "%s\n", getenv("TARV_SIM_WARNING"));
	state_path(path, sizeof(path));
	if (argc == 2 && strcmp(argv[1], "--reset") == 0) {
		lock = lock_state(path);
		save_state(path, &driver_sample);
		close(lock);
		return 0;
	}
	if ((server = server_state(path)) == SERVER_DOWN) {
		fputs(not_connected, stderr);
		return 1;
	}
	log_arguments(argc, argv);
	if (server == SERVER_NO_DRIVER) {
		if (argc == 3 && (n = console_takes(argv[2], buf, words)) > 0)
			no_such_command(argv[2], n, words);
		return 0;
	}
	// No process of ours outlives a test, whatever it was asked to do.
	alarm((unsigned)env_int("TARV_SIM_LIFETIME", 20));
	if (argc != 3 || strcmp(argv[1], "-rx") != 0) {
		fprintf(stderr, "usage: asterisk -rx COMMAND\n");
		return 1;
	}
	command = argv[2];
	if ((n = console_takes(command, buf, words)) == 0)
		return 0;
	if ((kind = driver_command_of(n, words)) != DRIVER_NONE)
		log_words(n, words);
	if ((mode = fault_for(command, fault, sizeof(fault))) != NULL &&
	    strncmp(mode, "slow:", 5) != 0)
		return run_fault(mode);
	if (set_names(path, n, words))
		return 0;

	lock = lock_state(path);
	load_state(path, &s);
	held_output = &answer;
	result = driver_answer(&s, n, words, sim_io(), &slow);
	held_output = nullptr;
	if (result == DRIVER_UNKNOWN)
		no_such_command(command, n, words);
	if (result == DRIVER_USAGE)
		out(driver_usage(kind));
	if (result == DRIVER_CHANGED)
		save_state(path, &s);
	close(lock);
	out(answer.c_str());
	driver_play_slow(&slow, sim_io());
	fflush(stdout);
	return 0;
}
