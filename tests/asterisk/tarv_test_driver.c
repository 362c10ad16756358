/* A test stand-in for the tarv driver inside a real Asterisk: the tarv
 * console commands, answered from the simulator's sample devices in memory,
 * plus "tarv test ..." commands with which tests set the scene and read
 * back the words that reached the handlers. */
#include "asterisk.h"

#include "asterisk/cli.h"
#include "asterisk/lock.h"
#include "asterisk/module.h"
#include "asterisk/utils.h"

#include <poll.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

#include "driver_model.h"

enum { LOG_MAX = 4096, WORDS_SIZE = 1024 };

/* One command as its handler received it: the words, each ended by a NUL. */
struct Received {
	int argc;
	char words[WORDS_SIZE];
};

AST_MUTEX_DEFINE_STATIC(state_lock);
static struct DriverState state;
static struct Received received[LOG_MAX];	/* commands since the reset */
static int received_count;
static int display_updates = -1;
static int stall_ms;
static int streaming;			/* handlers playing slow output now */

static void print_console(void *ctx, const char *text)
{
	ast_cli(*(int *)ctx, "%s", text);
}

/* Waits ms; non-zero once the console has hung up, so a stream stops. */
static int pause_console(void *ctx, int ms)
{
	struct pollfd p = { *(int *)ctx, POLLRDHUP, 0 };

	if (poll(&p, 1, ms) > 0 && (p.revents & (POLLRDHUP | POLLHUP | POLLERR)))
		return 1;
	return 0;
}

/* Keeps the words; of a command too long for the record, those that fit. */
static void record(const struct ast_cli_args *a)
{
	struct Received *r;
	size_t len = 0;

	if (received_count == LOG_MAX)
		return;
	r = &received[received_count++];
	r->argc = a->argc;
	for (int i = 0; i < a->argc; i++) {
		size_t n = strlen(a->argv[i]) + 1;

		if (len + n > sizeof(r->words)) {
			r->argc = i;
			break;
		}
		memcpy(r->words + len, a->argv[i], n);
		len += n;
	}
}

/* Answers one tarv command through the shared driver model. */
static char *answer(const struct ast_cli_args *a)
{
	struct DriverSlow slow;
	int fd = a->fd;
	struct DriverIo io = { print_console, pause_console, &fd, 1, -1, 0 };
	enum DriverResult result;

	ast_mutex_lock(&state_lock);
	record(a);
	io.display_updates = display_updates;
	io.stall_ms = stall_ms;
	result = driver_answer(&state, a->argc, a->argv, &io, &slow);
	if (slow.kind != SLOW_NONE)
		streaming++;
	ast_mutex_unlock(&state_lock);

	if (slow.kind != SLOW_NONE) {
		driver_play_slow(&slow, &io);
		ast_mutex_lock(&state_lock);
		streaming--;
		ast_mutex_unlock(&state_lock);
	}
	return result == DRIVER_USAGE ? CLI_SHOWUSAGE : CLI_SUCCESS;
}

static char *handle_tune(struct ast_cli_entry *e, int cmd, struct ast_cli_args *a)
{
	switch (cmd) {
	case CLI_INIT:
		e->command = "tarv tune menu-support";
		e->usage = driver_usage(DRIVER_TUNE);
		return NULL;
	case CLI_GENERATE:
		return NULL;
	}
	return answer(a);
}

static char *handle_active(struct ast_cli_entry *e, int cmd, struct ast_cli_args *a)
{
	switch (cmd) {
	case CLI_INIT:
		e->command = "tarv active";
		e->usage = driver_usage(DRIVER_ACTIVE);
		return NULL;
	case CLI_GENERATE:
		return NULL;
	}
	return answer(a);
}

/* The record: "[WORDS]" lines, the words joined by blanks (log), or each
 * word in hex, "-" for an empty one, between single blanks (words). */
static void print_record(int fd, int hex)
{
	char line[2 * WORDS_SIZE + 8];

	for (int i = 0; i < received_count; i++) {
		const char *w = received[i].words;
		size_t len = 0;

		for (int j = 0; j < received[i].argc; j++, w += strlen(w) + 1) {
			if (j > 0)
				line[len++] = ' ';
			if (hex)
				driver_hex(w, line + len);
			else
				memcpy(line + len, w, strlen(w) + 1);
			len += strlen(line + len);
		}
		line[len] = '\0';
		ast_cli(fd, hex ? "%s\n" : "[%s]\n", line);
	}
}

static void reset_state(void)
{
	state = driver_sample;
	received_count = 0;
	display_updates = -1;
	stall_ms = 0;
}

/* N bytes of output in lines of 64, for measuring what relaying costs. */
static void print_bytes(int fd, int n)
{
	char line[65];

	memset(line, 'x', 63);
	line[63] = '\n';
	line[64] = '\0';
	for (; n >= 64; n -= 64)
		ast_cli(fd, "%s", line);
	if (n > 0)
		ast_cli(fd, "%.*s", n, line + 64 - n);
}

/* After a pause that lets the console settle, the monotonic clock in
 * nanoseconds, so a reader on this machine can tell how late it arrived. */
static void print_stamp(int fd)
{
	struct timespec ts;

	pause_console(&fd, 20);
	clock_gettime(CLOCK_MONOTONIC, &ts);
	ast_cli(fd, "%lld\n", (long long)ts.tv_sec * 1000000000LL + ts.tv_nsec);
}

/* tarv test reset | log [clear] | words | names [HEX...] | names-add HEX... |
 * streams | meter N | stall MS | bytes N | stamp */
static char *handle_test(struct ast_cli_entry *e, int cmd, struct ast_cli_args *a)
{
	const char *what;

	switch (cmd) {
	case CLI_INIT:
		e->command = "tarv test";
		e->usage = "Usage: tarv test reset|log [clear]|words|names [HEX...]|"
		    "names-add HEX...|streams|meter N|stall MS|bytes N|stamp\n";
		return NULL;
	case CLI_GENERATE:
		return NULL;
	}
	if (a->argc < 3)
		return CLI_SHOWUSAGE;
	what = a->argv[2];
	ast_mutex_lock(&state_lock);
	if (a->argc == 3 && strcmp(what, "reset") == 0) {
		reset_state();
	} else if (a->argc == 4 && strcmp(what, "log") == 0 &&
	    strcmp(a->argv[3], "clear") == 0) {
		received_count = 0;
	} else if (a->argc == 3 && strcmp(what, "log") == 0) {
		print_record(a->fd, 0);
	} else if (a->argc == 3 && strcmp(what, "words") == 0) {
		print_record(a->fd, 1);
	} else if (strcmp(what, "names") == 0 || strcmp(what, "names-add") == 0) {
		int fd = a->fd;
		struct DriverIo io = { print_console, pause_console, &fd, 1, -1, 0 };

		driver_set_names(&state, strcmp(what, "names-add") == 0, a->argc - 3,
		    a->argv + 3, &io);
	} else if (a->argc == 3 && strcmp(what, "streams") == 0) {
		ast_cli(a->fd, "%d\n", streaming);
	} else if (a->argc == 4 && strcmp(what, "meter") == 0) {
		display_updates = atoi(a->argv[3]);
	} else if (a->argc == 4 && strcmp(what, "stall") == 0) {
		stall_ms = atoi(a->argv[3]);
	} else if (a->argc == 4 && strcmp(what, "bytes") == 0) {
		ast_mutex_unlock(&state_lock);
		print_bytes(a->fd, atoi(a->argv[3]));
		return CLI_SUCCESS;
	} else if (a->argc == 3 && strcmp(what, "stamp") == 0) {
		ast_mutex_unlock(&state_lock);
		print_stamp(a->fd);
		return CLI_SUCCESS;
	} else {
		ast_mutex_unlock(&state_lock);
		return CLI_SHOWUSAGE;
	}
	ast_mutex_unlock(&state_lock);
	return CLI_SUCCESS;
}

static struct ast_cli_entry tarv_cli[] = {
	AST_CLI_DEFINE(handle_tune, "Tune the active Tarv device"),
	AST_CLI_DEFINE(handle_active, "Show or change the active Tarv device"),
	AST_CLI_DEFINE(handle_test, "Test-only: reset, device names, command record, stream count"),
};

static int load_module(void)
{
	reset_state();
	if (ast_cli_register_multiple(tarv_cli, ARRAY_LEN(tarv_cli)))
		return AST_MODULE_LOAD_DECLINE;
	return AST_MODULE_LOAD_SUCCESS;
}

static int unload_module(void)
{
	return ast_cli_unregister_multiple(tarv_cli, ARRAY_LEN(tarv_cli));
}

AST_MODULE_INFO_STANDARD(ASTERISK_GPL_KEY, "Tarv driver stand-in for tests");
