// The demo script, build/tarv-demo, as a user runs it: a state file named
// relative to the folder it was started from, by root and by another user,
// and two demos at once, each on a state of its own.
#include "../support/texts.h"
#include "../support/world.h"

#include <dirent.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

static const std::string PRESENT = "Current Rx squelch level of [radio1]: ";

// The demo's environment: what a shell passes on, no simulator settings of
// the tests', and TMPDIR pointing into the test's folder.
static std::vector<std::string> demo_env(const std::string &tmp, const std::string &state)
{
	std::vector<std::string> env = { "PATH=/usr/bin:/bin", "TERM=dumb",
		"TARV_SIM_FAST=1", "TMPDIR=" + tmp };

	if (!state.empty())
		env.push_back("TARV_SIM_STATE=" + state);
	return env;
}

// Item 5 on p: shows level, then sets entry (empty: keeps the level).
static void squelch(PtySession &p, int level, const std::string &entry)
{
	pty_send(p, "5\n");
	EXPECT_TRUE(pty_next_is(p, PRESENT + std::to_string(level) + "\n" +
	    SQUELCH_PROMPT)) << pty_rest(p);
	pty_send(p, entry + "\n");
	EXPECT_TRUE(pty_next_is(p, (entry.empty() ? SQUELCH_NOT_CHANGED + "\n" :
	    "Rx squelch level of [radio1] set to " + entry + "\n") +
	    sample_menu())) << pty_rest(p);
}

static std::vector<std::string> entries(const std::string &dir)
{
	std::vector<std::string> names;
	DIR *d = opendir(dir.c_str());

	for (struct dirent *e; d != nullptr && (e = readdir(d)) != nullptr;)
		if (std::string(e->d_name) != "." && std::string(e->d_name) != "..")
			names.push_back(e->d_name);
	if (d != nullptr)
		closedir(d);
	return names;
}

// The first folder on the way to path that users other than its owner may
// not pass through, or "" when there is none.
static std::string closed_folder_above(const std::string &path)
{
	for (size_t slash = path.find('/', 1); slash != std::string::npos;
	    slash = path.find('/', slash + 1)) {
		std::string dir = path.substr(0, slash);
		struct stat st;

		if (stat(dir.c_str(), &st) != 0 || (st.st_mode & S_IXOTH) == 0)
			return dir;
	}
	return "";
}

// A relative TARV_SIM_STATE is the start folder's file, although the menu
// runs its commands from "/": the plain menu, on the world's state in that
// folder, afterwards finds the level the demo set.
static void relative_state_lives_in_start_folder(bool as_root)
{
	World w;
	ASSERT_TRUE(world_init(w));
	std::vector<std::string> argv = { TARV_DEMO_BIN };
	if (!as_root) {
		ASSERT_EQ(chmod(w.dir.c_str(), 0755), 0);
		ASSERT_EQ(chown(w.dir.c_str(), 65534, 65534), 0);
		argv.insert(argv.begin(), { "/usr/bin/setpriv", "--reuid=65534",
		    "--regid=65534", "--clear-groups" });
		std::string closed = closed_folder_above(TARV_DEMO_BIN);
		if (!closed.empty()) {
			// The build lies behind a folder the user may not pass, as a
			// checkout under /root does: in a mount namespace of the
			// test's own, an open folder stands in its place, with the
			// build at its own path inside.
			std::string build(TARV_DEMO_BIN);
			build.erase(build.rfind('/'));
			std::string view = w.dir + "/build-view";
			ASSERT_EQ(mkdir(view.c_str(), 0755), 0);
			const std::string script = "mount --bind \"$1\" \"$2\"; "
			    "mount -t tmpfs -o mode=0755 tmpfs \"$3\"; "
			    "mkdir -p \"$1\"; mount --bind \"$2\" \"$1\"; "
			    "shift 3; exec \"$@\"";
			argv.insert(argv.begin(), { "/usr/bin/unshare", "--mount",
			    "--propagation", "private", "/bin/sh", "-euc", script, "sh",
			    build, view, closed });
		}
	}
	LaunchState launch;
	launch.cwd = w.dir;
	PtySession p;
	ASSERT_TRUE(pty_start(p, argv, demo_env(w.dir, "state"), w.dir + "/stderr",
	    launch));
	EXPECT_TRUE(pty_next_is(p, sample_menu())) << pty_rest(p);
	squelch(p, 350, "250");
	pty_send(p, "0\n");
	EXPECT_EQ(pty_wait_exit(p), 0);
	// the level set was never saved with W
	EXPECT_EQ(world_stderr(w), NOTE_UNSAVED);
	pty_close(p);

	PtySession menu;
	ASSERT_TRUE(pty_start(menu, { TARV_MENU_SIM_BIN }, world_env(w),
	    w.dir + "/stderr"));
	EXPECT_TRUE(pty_next_is(menu, sample_menu())) << pty_rest(menu);
	squelch(menu, 250, "");
	pty_send(menu, "0\n");
	EXPECT_EQ(pty_wait_exit(menu), 0);
	pty_close(menu);
	world_remove(w);
}

TEST(DemoTest, ARelativeStateFileLivesInTheStartFolder)
{
	relative_state_lives_in_start_folder(true);
}

// A user other than root, who may not write to "/", gets the same.
TEST(DemoTest, ARelativeStateFileLivesInTheStartFolderForAnotherUser)
{
	if (geteuid() != 0)
		GTEST_SKIP() << "only root can start the demo as another user";
	relative_state_lives_in_start_folder(false);
}

// Without TARV_SIM_STATE each demo has a state of its own: starting a
// second one does not reset the first one's, and each is removed at its end.
TEST(DemoTest, TwoDemosAtOnceKeepTheirOwnState)
{
	World w;
	ASSERT_TRUE(world_init(w));
	const std::string tmp = w.dir + "/tmp";
	ASSERT_EQ(mkdir(tmp.c_str(), 0700), 0);
	PtySession first, second;

	ASSERT_TRUE(pty_start(first, { TARV_DEMO_BIN }, demo_env(tmp, ""),
	    w.dir + "/stderr"));
	EXPECT_TRUE(pty_next_is(first, sample_menu())) << pty_rest(first);
	squelch(first, 350, "250");
	ASSERT_TRUE(pty_start(second, { TARV_DEMO_BIN }, demo_env(tmp, ""),
	    w.dir + "/stderr2"));
	EXPECT_TRUE(pty_next_is(second, sample_menu())) << pty_rest(second);
	EXPECT_EQ(entries(tmp).size(), 2u);
	squelch(first, 250, "");
	squelch(second, 350, "");
	pty_send(first, "0\n");
	pty_send(second, "0\n");
	EXPECT_EQ(pty_wait_exit(first), 0);
	EXPECT_EQ(pty_wait_exit(second), 0);
	EXPECT_EQ(entries(tmp), std::vector<std::string>());
	// the first one's level set was never saved with W
	EXPECT_EQ(world_stderr(w), NOTE_UNSAVED);
	pty_close(first);
	pty_close(second);
	world_remove(w);
}

// A demo ended by a signal, typed at its terminal or sent to its process
// group, still removes its state folder, and ends with the shell's status
// for that signal.
TEST(DemoTest, EachSignalThatEndsTheDemoRemovesItsState)
{
	World w;
	ASSERT_TRUE(world_init(w));
	const struct {
		const char *what, *typed;
		int sig, status;
	} cases[] = {
		{ "^C", "\x03", 0, 130 },
		{ "^\\", "\x1c", 0, 131 },
		{ "hangup", "", SIGHUP, 129 },
		{ "SIGTERM", "", SIGTERM, 143 },
	};
	// The menu that SIGQUIT ends leaves no core file behind.
	struct rlimit core;
	ASSERT_EQ(getrlimit(RLIMIT_CORE, &core), 0);
	struct rlimit none = { 0, core.rlim_max };
	ASSERT_EQ(setrlimit(RLIMIT_CORE, &none), 0);

	for (const auto &c : cases) {
		SCOPED_TRACE(c.what);
		const std::string tmp = w.dir + "/tmp-" + std::to_string(c.status);
		ASSERT_EQ(mkdir(tmp.c_str(), 0700), 0);
		PtySession p;
		ASSERT_TRUE(pty_start(p, { TARV_DEMO_BIN }, demo_env(tmp, ""),
		    w.dir + "/stderr"));
		EXPECT_TRUE(pty_next_is(p, sample_menu())) << pty_rest(p);
		EXPECT_EQ(entries(tmp).size(), 1u);
		if (c.sig != 0)
			EXPECT_EQ(kill(-p.pid, c.sig), 0);
		else
			pty_send(p, c.typed);
		EXPECT_EQ(pty_wait_exit(p), c.status);
		EXPECT_EQ(entries(tmp), std::vector<std::string>());
		pty_close(p);
	}
	EXPECT_EQ(setrlimit(RLIMIT_CORE, &core), 0);
	world_remove(w);
}
