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
	DRIVER_NAME_SIZE = 64,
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

/* Answers one command text, printing its immediate output and filling slow
 * with what is to follow. Returns 1 when the state changed. */
int driver_answer(struct DriverState *s, const char *command,
    const struct DriverIo *io, struct DriverSlow *slow);

/* Plays the slow output; returns -1 when the console went away first. */
int driver_play_slow(const struct DriverSlow *slow, const struct DriverIo *io);

#ifdef __cplusplus
}
#endif

#endif
