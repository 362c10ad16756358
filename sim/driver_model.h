/* The stand-in driver's behaviour, shared by the simulator and the test
 * module inside a real Asterisk: its state, its answers and its slow output.
 * Plain C, so that an Asterisk module can use it. */
#ifndef TARV_SIM_DRIVER_MODEL_H
#define TARV_SIM_DRIVER_MODEL_H

#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

enum {
	DRIVER_MAX_DEVICES = 16,
	DRIVER_NAME_SIZE = 256,	/* names of up to 255 bytes, any but NUL */
	DRIVER_TEXT_SIZE = 160
};

enum DriverLevel { RX_VOICE, SQUELCH, TX_VOICE, TX_CTCSS, RX_NOISE, RX_CTCSS,
	DRIVER_LEVEL_COUNT };

struct DriverDevice {
	char name[DRIVER_NAME_SIZE];
	int config[3];
	int level[DRIVER_LEVEL_COUNT];
	int saved;
};

struct DriverState {
	int active;
	int count;
	struct DriverDevice dev[DRIVER_MAX_DEVICES];
};

/* How the driver talks and waits. pause() returns non-zero once the console
 * has gone away, and the slow output then stops. */
struct DriverIo {
	void (*print)(void *ctx, const char *text);
	int (*pause)(void *ctx, int ms);
	void *ctx;
	int fast;		/* auto-detect and tone keying take no time */
	int display_updates;	/* the level display ends after these; -1: never */
	int stall_ms;		/* auto-detect stays silent this long first */
};

/* Output that takes time, played after the state is let go, so that
 * overlapping commands never wait for a meter or a keyed tone. */
enum DriverSlowKind { SLOW_NONE, SLOW_METER, SLOW_DETECT, SLOW_KEY };

struct DriverSlow {
	enum DriverSlowKind kind;
	char text[DRIVER_TEXT_SIZE];
	int value;
};

extern const struct DriverState driver_sample;

/* The tarv command that a console's words select, matched as the console
 * matches its commands: word by word, ignoring case, extra words allowed. */
enum DriverCommand { DRIVER_NONE, DRIVER_TUNE, DRIVER_ACTIVE };

enum DriverCommand driver_command_of(int argc, const char *const *argv);

/* The usage text the console shows when a command's handler refuses its
 * words; NULL for DRIVER_NONE. */
const char *driver_usage(enum DriverCommand command);

enum DriverResult {
	DRIVER_UNKNOWN = -1,	/* the words select no tarv command */
	DRIVER_SAME = 0,	/* answered; the state is unchanged */
	DRIVER_CHANGED = 1,	/* answered; the state changed */
	DRIVER_USAGE = 2	/* refused: the console is to show the usage */
};

/* Answers one command, given as the words its handler received, printing
 * its immediate output and filling slow with what is to follow. */
enum DriverResult driver_answer(struct DriverState *s, int argc,
    const char *const *argv, const struct DriverIo *io, struct DriverSlow *slow);

/* Sets the device list (append 0) or adds to it (append 1) from words, each
 * the hex of a name's bytes ("-": the empty name), or "+HEX" for more bytes
 * of the name before, so that a long name can span commands. New devices
 * get the configuration 1,1,0 and the sample radio1's levels; setting makes
 * the first active. On a bad word it prints why and leaves s unchanged:
 * returns -1, else 0. */
int driver_set_names(struct DriverState *s, int append, int count,
    const char *const *words, const struct DriverIo *io);

/* Writes the hex of text's bytes, "-" when it is empty, into out (of at
 * least 2 * strlen(text) + 2 bytes). */
void driver_hex(const char *text, char *out);

/* Decodes hex ("-": empty) into out of size bytes; -1 unless it is whole
 * byte pairs of hex digits, none of them 00, that fit with their NUL. */
int driver_unhex(const char *hex, char *out, size_t size);

/* Plays the slow output; returns -1 when the console went away first. */
int driver_play_slow(const struct DriverSlow *slow, const struct DriverIo *io);

#ifdef __cplusplus
}
#endif

#endif
