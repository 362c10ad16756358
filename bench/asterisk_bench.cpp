// The benchmark's real-server rows: a menu pass against a real Asterisk
// daemon, one remote-console call, and the first byte of streamed output,
// each beside a floor measured in the same run. Not a test; nothing here
// asserts a time.
#include "bridge/cli_launch.h"
#include "bridge/cli_reply.h"
#include "tests/asterisk/asterisk_server.h"
#include "tests/support/pty_session.h"
#include "menu/menu.h"
#include "bench_helpers.h"

#include <stdio.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <string>
#include <vector>

// Times bare console calls, menu passes and first bytes against a running Asterisk daemon and
// prints medians. main boots the daemon before the rows, since their clients need it, and releases
// it after them. menu_pass alternates rounds of menu passes with bare runs of the same commands,
// then uses relay_ns_per_byte to explain the gap. first_byte takes its relayed and bare samples in
// turn through stamp_delay.
enum { ROUNDS = 9, PASSES = 20, BYTES = 65536 };

static const char server[] = "/usr/sbin/asterisk";

// Relays text to a pipe read in bulk; returns the bytes that arrived.
static long long relayed_command(const char *text)
{
	int fds[2], writer;

	if (pipe(fds) == -1)
		exit(1);
	pid_t host = relay_host(text, fds[1], &writer);
	// The host has its own copy of the writing end; with this one left open, drain would never see
	// the end.
	close(fds[1]);
	long long total = drain(fds[0]);
	close(fds[0]);
	// Held open until the output has ended, so that the host's stdin stays silent during the
	// relay.
	close(writer);
	waitpid(host, nullptr, 0);
	return total;
}

static void one_call()
{
	std::vector<double> ms;

	for (int r = 0; r < ROUNDS; r++) {
		long long t0 = now_ns();
		for (int i = 0; i < PASSES; i++)
			bare_command(server, "tarv tune menu-support 0");
		// Nanoseconds to milliseconds, then per call: 300,000,000 ns for 20 calls gives 15 ms.
		ms.push_back((double)(now_ns() - t0) / 1e6 / PASSES);
	}
	printf("R1. one remote-console call: %.2f ms (\"asterisk -rx\" spawned bare,\n"
	    "    its 6-byte answer read to the end), %d rounds of %d calls\n",
	    median(ms), ROUNDS, PASSES);
}

// The relay's own cost per byte: the same output relayed, and read bare.
static double relay_ns_per_byte()
{
	std::string text = "tarv test bytes " + std::to_string(BYTES);
	std::vector<double> per_byte;

	for (int r = 0; r < 5; r++) {
		long long t0 = now_ns();
		// Any other count means a short or different answer, and the cost per byte would mean
		// nothing.
		if (relayed_command(text.c_str()) != BYTES)
			exit(1);
		long long relayed = now_ns() - t0;
		t0 = now_ns();
		if (bare_command(server, text.c_str()) != BYTES)
			exit(1);
		long long bare = now_ns() - t0;
		// Both times include one run of the client, so the subtraction leaves mostly the relay's
		// extra: 16,384,000 ns over 65536 bytes is 250 ns a byte.
		per_byte.push_back((double)(relayed - bare) / BYTES);
	}
	return median(per_byte);
}

static void menu_pass(const std::string &menu)
{
	const std::string prompt = menu_prompt;
	std::vector<double> ratios, pass_ms, extra_ms;
	long long relayed_bytes = 0;
	PtySession s;

	if (!pty_start(s, { menu }, { "PATH=/usr/bin:/bin" }, "/dev/null") ||
	    !pty_expect(s, prompt)) {
		printf("R2. menu pass: could not start the menu\n");
		return;
	}
	for (int r = 0; r < ROUNDS; r++) {
		s.screen.clear();
		s.cursor = 0;
		long long t0 = now_ns();
		for (int i = 0; i < PASSES; i++) {
			pty_send(s, "P\n");
			pty_expect(s, prompt);
		}
		double ours = (double)(now_ns() - t0) / PASSES;
		t0 = now_ns();
		for (int i = 0; i < PASSES; i++) {
			// Assigned here and added to below, so the sum starts afresh each pass and ends as the
			// last pass's count. The configuration answer between them is not counted, because the
			// menu reads it as a query and does not relay it.
			relayed_bytes = bare_command(server, "tarv tune menu-support 2");
			bare_command(server, "tarv tune menu-support 0");
			relayed_bytes += bare_command(server, "tarv active");
		}
		double floor = (double)(now_ns() - t0) / PASSES;
		ratios.push_back(ours / floor);
		pass_ms.push_back(ours / 1e6);
		extra_ms.push_back((ours - floor) / 1e6);
	}
	pty_send(s, "0\n");
	pty_wait_exit(s);
	pty_close(s);

	double per_byte = relay_ns_per_byte();
	// At 250 ns a byte, 4000 relayed bytes explain 1 ms of a pass.
	double explained = per_byte * (double)relayed_bytes / 1e6;
	printf("R2. menu pass against the daemon: %.3f x the floor (goal <= 1.10),\n"
	    "    %.2f ms a pass, %.2f ms above the floor; choice P and its relay, the\n"
	    "    configuration query, the relay of the active device and the menu through\n"
	    "    a terminal, vs the same three \"asterisk -rx\" runs spawned bare and read\n"
	    "    in bulk; %d rounds of %d passes\n", median(ratios), median(pass_ms),
	    median(extra_ms), ROUNDS, PASSES);
	printf("    the relay's one-byte reads cost %.0f ns a byte over a bulk read\n"
	    "    (%d bytes relayed vs read bare); a pass relays %lld bytes: %.2f ms",
	    per_byte, BYTES, relayed_bytes, explained);
	// The share divides by this median, so it is printed only for a positive gap.
	if (median(extra_ms) > 0)
		printf(",\n    %.0f%% of the difference\n", 100.0 * explained / median(extra_ms));
	else
		printf(",\n    while the pass is within the floor: the program reads only the\n"
		    "    reply line it needs, where the floor reads every answer to its end\n");
}

// Microseconds from the server's write of a stamp to its arrival.
static double stamp_delay(bool relayed)
{
	char line[64];
	size_t len = 0;
	int fds[2], writer = -1;
	pid_t pid;
	char c;

	if (relayed) {
		if (pipe(fds) == -1)
			exit(1);
		pid = relay_host("tarv test stamp", fds[1], &writer);
		close(fds[1]);
	} else {
		fds[0] = spawn_command(server, "tarv test stamp", &pid);
	}
	if (read(fds[0], &c, 1) != 1)
		exit(1);
	// Taken before the rest of the line is read, so that those one-byte reads do not count as
	// delay.
	long long arrived = now_ns();
	line[len++] = c;
	while (len < sizeof(line) - 1 && read(fds[0], &line[len], 1) == 1 &&
	    line[len] != '\n')
		len++;
	line[len] = '\0';
	close(fds[0]);
	if (writer != -1)
		close(writer);
	waitpid(pid, nullptr, 0);
	// The stamp must be nanoseconds of the same monotonic clock: arrival at 5,250,000 with a stamp
	// of 5,000,000 gives 250 us.
	return (double)(arrived - strtoll(line, nullptr, 10)) / 1e3;
}

static void first_byte()
{
	std::vector<double> ours, floor;

	for (int i = 0; i < 21; i++) {
		ours.push_back(stamp_delay(true));
		floor.push_back(stamp_delay(false));
	}
	printf("R3. streamed output, first byte: median %.0f us from the server's write\n"
	    "    to the relay's reader, %.0f us to a bare client's reader; 21 samples\n",
	    median(ours), median(floor));
}

int main()
{
	char tmpl[] = "/tmp/tarv-bench-XXXXXX";
	AsteriskServer s;
	std::string why = asterisk_refused();

	if (!why.empty()) {
		printf("real-server rows skipped: %s\n", why.c_str());
		return 1;
	}
	// Runs left to right and stops at the first failure: asterisk_prepare needs the folder name
	// that mkdtemp writes into tmpl.
	if (mkdtemp(tmpl) == nullptr || !asterisk_prepare(s, tmpl, why) ||
	    !asterisk_boot(s, true, why)) {
		printf("real-server rows: %s\n", why.c_str());
		asterisk_release(s);
		return 1;
	}
	printf("tarv-tune-menu benchmark, real-server rows (Asterisk daemon of its own)\n\n");
	fflush(stdout);
	one_call();
	fflush(stdout);
	menu_pass(TARV_MENU_RELEASE_BIN);
	fflush(stdout);
	first_byte();
	asterisk_release(s);
	std::string rm = std::string("rm -rf '") + tmpl + "'";
	return system(rm.c_str()) == 0 ? 0 : 1;	// NOLINT(cert-env33-c): our own folder
}
