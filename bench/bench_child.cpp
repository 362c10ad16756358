// The benchmark's stand-in server: "asterisk -rx MODE" where MODE is
//   line       one reply line
//   stamp      after 30 ms, one line holding the monotonic time of its write
//   mib        1 MiB of text as fast as the pipe takes it
//   silent:N   nothing for N seconds, then the end
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

static void write_all(const char *p, size_t n)
{
	while (n > 0) {
		ssize_t w = write(STDOUT_FILENO, p, n);

		if (w <= 0)
			exit(1);
		p += w;
		n -= (size_t)w;
	}
}

int main(int argc, char **argv)
{
	const char *mode = argc == 3 ? argv[2] : "line";

	if (strcmp(mode, "stamp") == 0) {
		struct timespec ts;
		char line[64];

		usleep(30000);
		clock_gettime(CLOCK_MONOTONIC, &ts);
		int n = snprintf(line, sizeof(line), "S%lld\n",
		    (long long)ts.tv_sec * 1000000000LL + ts.tv_nsec);
		write_all(line, (size_t)n);
	} else if (strcmp(mode, "mib") == 0) {
		static char chunk[65536];

		for (size_t i = 0; i < sizeof(chunk); i++)
			chunk[i] = i % 64 == 63 ? '\n' : 'm';
		for (int i = 0; i < 16; i++)
			write_all(chunk, sizeof(chunk));
	} else if (strncmp(mode, "silent:", 7) == 0) {
		sleep((unsigned)strtoul(mode + 7, NULL, 10));
	} else {
		write_all("1,0,0\n", 6);
	}
	return 0;
}
