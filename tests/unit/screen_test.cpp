// The writer of standard output over a writev that takes only part of what
// it is given: wrapped at link time, below screen_write and screen_line.
#include "bridge/screen.h"
#include "../support/proc_watch.h"
#include "../support/world.h"

#include <gtest/gtest.h>

#include <stdlib.h>
#include <sys/uio.h>
#include <unistd.h>

#include <string>

// Bytes the wrapped writev takes at most per call; 0: as many as the real one.
static size_t writev_takes;
static int writev_calls;

extern "C" ssize_t __real_writev(int fd, const struct iovec *iov, int count);

extern "C" ssize_t __wrap_writev(int fd, const struct iovec *iov, int count)
{
	struct iovec part[8];
	size_t left = writev_takes;
	int n = 0;

	// A writer that never gets on is let through whole after a while, so
	// that it shows what it wrote rather than hang the test.
	if (writev_takes == 0 || ++writev_calls > 100)
		return __real_writev(fd, iov, count);
	// The first bytes only, a piece cut where the allowance runs out.
	for (; n < count && n < 8 && left > 0; n++) {
		part[n] = iov[n];
		if (part[n].iov_len > left)
			part[n].iov_len = left;
		left -= part[n].iov_len;
	}
	return __real_writev(fd, part, n);
}

// Every byte once and in order, however little each writev takes, whether
// it stops inside the first piece, at its end, or inside the line end.
TEST(ScreenTest, APartialWriteGoesOnWhereItStopped)
{
	struct Case {
		size_t takes;
		bool line;
		std::string text;
	} const cases[] = {
		{ 1, false, "abcdef" },
		{ 4, false, "0123456789" },
		{ 1, true, "menu line" },
		{ 3, true, "menu line" },
		{ 9, true, "menu line" },
		{ 10, true, "menu line" },
	};
	char dir[] = "/tmp/tarv-writer-XXXXXX";

	ASSERT_NE(mkdtemp(dir), nullptr);
	const std::string out = std::string(dir) + "/out";
	for (const Case &c : cases) {
		QuietConsole q;
		std::string want = c.text + (c.line ? "\n" : "");

		SCOPED_TRACE(std::to_string(c.takes) + " " + c.text);
		ASSERT_TRUE(quiet_console_begin(q, out.c_str()));
		writev_takes = c.takes;
		writev_calls = 0;
		if (c.line)
			screen_line(c.text.c_str());
		else
			screen_write(c.text.data(), c.text.size());
		writev_takes = 0;
		quiet_console_end(q);
		EXPECT_EQ(read_file(out), want);
		// Each call took its allowance, or what was left: no call wasted.
		EXPECT_EQ((size_t)writev_calls, (want.size() + c.takes - 1) / c.takes);
	}
	unlink(out.c_str());
	rmdir(dir);
}
