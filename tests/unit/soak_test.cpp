// Soak, not timed: many commands through the launcher and the relay, then
// no zombie children and exactly the descriptors there were before.
#include "bridge/cli_launch.h"
#include "bridge/cli_reply.h"
#include "../support/proc_watch.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <string>

TEST(Soak, TenThousandCommandsLeaveNoZombiesAndNoDescriptors)
{
	char out[] = "/tmp/tarv-soak-XXXXXX";
	int tmp = mkstemp(out);
	QuietConsole q;
	int failures = 0, wrong = 0;

	ASSERT_GE(tmp, 0);
	close(tmp);
	ASSERT_EQ(install_child_reaper(), 0);
	int fds_before = count_open_fds();
	ASSERT_TRUE(quiet_console_begin(q, out));
	for (int i = 0; i < 10000; i++) {
		if (i % 2 == 0) {
			failures += relay_cli_command("tarv tune menu-support 0") != 0;
			continue;
		}
		char reply[REPLY_BUF_SIZE];
		int fd = run_cli_command("tarv tune menu-support 0");
		if (fd < 0) {
			failures++;
			continue;
		}
		wrong += read_reply_line(fd, reply) != 5 || std::string(reply) != "1,0,0";
		close(fd);
	}
	quiet_console_end(q);
	EXPECT_EQ(failures, 0);
	EXPECT_EQ(wrong, 0);
	EXPECT_EQ(count_open_fds(), fds_before);
	EXPECT_TRUE(children_gone());
	// Every relay copied its one line whole.
	std::string copied;
	FILE *f = fopen(out, "r");
	for (int c; f != nullptr && (c = fgetc(f)) != EOF;)
		copied += (char)c;
	if (f != nullptr)
		fclose(f);
	unlink(out);
	std::string expected;
	for (int i = 0; i < 5000; i++)
		expected += "1,0,0\n";
	EXPECT_TRUE(copied == expected) << copied.size() << " bytes copied";
	signal(SIGCHLD, SIG_DFL);
}
