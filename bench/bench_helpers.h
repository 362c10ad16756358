// Helpers of the two benchmarks: clocks, medians, bare commands and relay hosts.
#ifndef TARV_BENCH_BENCH_HELPERS_H
#define TARV_BENCH_BENCH_HELPERS_H

#include <sys/types.h>

#include <vector>

double now_s();
long long now_ns();
double median(std::vector<double> v);

// Spawns program as "asterisk -rx TEXT" with posix_spawn, its stdout into
// a pipe; returns the reading end and sets *pid.
int spawn_command(const char *program, const char *text, pid_t *pid);

// Reads fd to its end in bulk; returns the byte count.
long long drain(int fd);

// The floor of one command: spawned bare, read in bulk to the end, waited
// for. Returns the bytes read.
long long bare_command(const char *program, const char *text);

// Runs relay_cli_command(text) in a child whose stdout is out and whose
// stdin never delivers a line; returns its pid.
pid_t relay_host(const char *text, int out, int *stdin_writer);

#endif
