// Standard input that is no terminal, against every server: a pipe, a file
// or /dev/null. The display of the active device at the first pass takes the
// first line from the descriptor itself; the menu's first read takes in all
// the rest, as the C library's stream would, and the prompts use it line by
// line, while every later showing meets the end of input and ends at once.
// Lines too long, lines holding NUL and lines that input ended before their
// line feed send nothing; leaving says what is unsaved; and a pipe held open
// with lines taken in leaves a showing running until a line comes.
#include "../support/texts.h"
#include "../support/world.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

using Commands = std::vector<std::string>;

// The sample's selection screen after a waiting line cut its display of the
// active device.
static std::string cut_selection()
{
	return "\n" + selection_lines({ "Radio3", "radio1", "radio2" });
}

// The bytes of a literal that holds NUL, without the terminating one.
template <size_t N> static std::string bytes(const char (&text)[N])
{
	return std::string(text, N - 1);
}

// Standard input from a pipe, a file or /dev/null.
class PipedInputTest : public EveryServerTest {};

// Every run here ends at its end of input. What a showing would print is
// never seen: each after the first ends at once, before any output.
TEST_P(PipedInputTest, APipeOrFileReachesThePromptsAfterTheFirstShowing)
{
	const std::string squelch_set = "\n5\n250\n0\n", ctcss_set = "5\n8\n0\n";
	const std::string rx_voice = "\n3\n300\n\n";
	struct Case {
		StdinKind kind;
		std::string input, out;
		Commands commands;
		std::string err;
	} const cases[] = {
		// The leading empty line goes to the display of the active
		// device; the level reaches its prompt, and 0 leaves.
		{ STDIN_PIPE, squelch_set, cut_pass() + SQUELCH_PROMPT + cut_pass(),
		    { CONFIG, ACTIVE, SQUELCH, SQUELCH + "250", CONFIG, ACTIVE },
		    NOTE_UNSAVED },
		{ STDIN_FILE, squelch_set, cut_pass() + SQUELCH_PROMPT + cut_pass(),
		    { CONFIG, ACTIVE, SQUELCH, SQUELCH + "250", CONFIG, ACTIVE },
		    NOTE_UNSAVED },
		// "5" goes to that display, "8" is the choice, "0" its level.
		{ STDIN_PIPE, ctcss_set, cut_pass() + TX_CTCSS_PROMPT + cut_pass(),
		    { CONFIG, ACTIVE, TX_CTCSS, TX_CTCSS + "0", CONFIG, ACTIVE },
		    NOTE_UNSAVED },
		{ STDIN_FILE, ctcss_set, cut_pass() + TX_CTCSS_PROMPT + cut_pass(),
		    { CONFIG, ACTIVE, TX_CTCSS, TX_CTCSS + "0", CONFIG, ACTIVE },
		    NOTE_UNSAVED },
		// The level display, which runs until Enter, and the present
		// level, each time round the loop.
		{ STDIN_PIPE, rx_voice, cut_pass() + RX_VOICE_PROMPT + RX_VOICE_PROMPT +
		    RX_VOICE_NOT_CHANGED + "\n" + cut_pass(),
		    { CONFIG, ACTIVE, LEVEL_DISPLAY, RX_VOICE, RX_VOICE + "300",
		      LEVEL_DISPLAY, RX_VOICE, CONFIG, ACTIVE }, NOTE_UNSAVED },
		{ STDIN_FILE, "\nP\n0\n", cut_pass() + cut_pass(),
		    { CONFIG, ACTIVE, PRINT_PARAMS, CONFIG, ACTIVE }, "" },
		{ STDIN_DEVNULL, "", cut_pass(), { CONFIG, ACTIVE }, "" },
		{ STDIN_PIPE, "\n0\n", cut_pass(), { CONFIG, ACTIVE }, "" },
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.input + " kind " + std::to_string(c.kind));
		World w;
		w.backend = world.backend;
		ASSERT_TRUE(world_init(w));
		PipedRun r = world_run_piped(w, c.kind, c.input);

		EXPECT_EQ(r.out, c.out);
		EXPECT_EQ(r.err, c.err);
		EXPECT_EQ(r.status, 0);
		EXPECT_EQ(world_commands(w), c.commands);
		world_remove(w);
	}
}

// The prompts' first read ends where the C library's stream, measured on
// that input, would end it: after the first showing's empty line, a long
// line (one invalid entry) fills that read up to a last "5". As in a build
// on stdio, the display of the active device then takes "250" from the
// descriptor, the squelch display the empty line, and its prompt reads on
// to "100". A read of any other size sends other commands.
TEST_P(PipedInputTest, APromptReadEndsWhereTheStreamsWouldForAScript)
{
	const std::string screen = cut_pass() + INVALID_CHOICE + "\n" +
	    cut_pass() + SQUELCH_PROMPT + cut_pass();
	const Commands sent = { CONFIG, ACTIVE, CONFIG, ACTIVE, SQUELCH,
	    SQUELCH + "100", CONFIG, ACTIVE };
	for (StdinKind kind : { STDIN_PIPE, STDIN_FILE }) {
		SCOPED_TRACE(kind == STDIN_FILE ? "a file" : "a pipe");
		World w;
		w.backend = world.backend;
		ASSERT_TRUE(world_init(w));
		// After the first showing's empty line, the read's whole size.
		size_t size = stdio_first_read(kind, w.dir);
		ASSERT_GT(size, 3u);
		std::string script = "\n" + std::string(size - 3, 'x') + "\n5\n" +
		    "250\n\n100\n";
		PipedRun r = world_run_piped(w, kind, script);

		EXPECT_EQ(r.out, screen);
		EXPECT_EQ(r.err, NOTE_UNSAVED);
		EXPECT_EQ(r.status, 0);
		EXPECT_EQ(world_commands(w), sent);
		world_remove(w);
	}
}

// The first line of each input goes to the display of the active device,
// the second is the choice, the third the entry.
TEST_P(PipedInputTest, NoPartOfABadLineIsSentOrTakenForTheNext)
{
	const std::string squelch_error = SQUELCH_BAD_ENTRY + "\n";
	const std::string tone_on = tone_now(true) + "\n";
	struct Case {
		const char *what;
		std::string input, out;
		Commands commands;
	} const cases[] = {
		{ "a NUL in a level", bytes("\n5\n25\0junk\n"),
		    cut_pass() + SQUELCH_PROMPT + squelch_error + cut_pass(),
		    { CONFIG, ACTIVE, SQUELCH, CONFIG, ACTIVE } },
		{ "a NUL first, tone on: nothing keyed",
		    bytes("\nt\n6\n\0" "600\n"),
		    cut_pass() + tone_on + cut_pass(true) +
		    TX_VOICE_PROMPT +
		    TX_VOICE_BAD_ENTRY + "\n" + cut_pass(true),
		    { CONFIG, ACTIVE, CONFIG, ACTIVE, TX_VOICE,
		      CONFIG, ACTIVE } },
		{ "a NUL in a device number", bytes("\n1\n2\0zz\n"),
		    cut_pass() + cut_selection() +
		    DEVICE_BAD_ENTRY + "\n" + cut_pass(),
		    { CONFIG, ACTIVE, ACTIVE, LIST, CONFIG, ACTIVE } },
		{ "98 zeros then 250 at the squelch prompt",
		    "\n5\n" + std::string(98, '0') + "250\n",
		    cut_pass() + SQUELCH_PROMPT + squelch_error + cut_pass(),
		    { CONFIG, ACTIVE, SQUELCH, CONFIG, ACTIVE } },
		{ "254 characters then W at the menu", "\n" + std::string(254, 'x') + "W\n",
		    cut_pass() + INVALID_CHOICE + "\n" + cut_pass(),
		    { CONFIG, ACTIVE, CONFIG, ACTIVE } },
		// A line that input ended before its line feed was never
		// confirmed: at a prompt it is end of input, and nothing is sent.
		{ "a squelch level never ended", "\n5\n250",
		    cut_pass() + SQUELCH_PROMPT +
		    SQUELCH_NOT_CHANGED + "\n" + cut_pass(),
		    { CONFIG, ACTIVE, SQUELCH, CONFIG, ACTIVE } },
		{ "tone on, a transmit level never ended", "\nt\n6\n250",
		    cut_pass() + tone_on + cut_pass(true) +
		    TX_VOICE_PROMPT +
		    TX_VOICE_NOT_CHANGED + "\n" + cut_pass(true),
		    { CONFIG, ACTIVE, CONFIG, ACTIVE, TX_VOICE,
		      CONFIG, ACTIVE } },
		{ "a device number never ended", "\n1\n2",
		    cut_pass() + cut_selection() +
		    DEVICE_NOT_CHANGED + "\n" + cut_pass(),
		    { CONFIG, ACTIVE, ACTIVE, LIST, CONFIG, ACTIVE } },
		{ "W and more, then the end without a line feed", "\nWz",
		    cut_pass() + INVALID_CHOICE + "\n" + cut_pass(),
		    { CONFIG, ACTIVE, CONFIG, ACTIVE } },
		{ "W, then the end without a line feed", "\nW",
		    cut_pass() + INVALID_CHOICE + "\n" + cut_pass(),
		    { CONFIG, ACTIVE, CONFIG, ACTIVE } },
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.what);
		World w;
		w.backend = world.backend;
		ASSERT_TRUE(world_init(w));
		PipedRun r = world_run_piped(w, STDIN_PIPE, c.input);

		EXPECT_EQ(r.out, c.out);
		EXPECT_EQ(r.err, "");
		EXPECT_EQ(r.status, 0);
		EXPECT_EQ(world_commands(w), c.commands);
		world_remove(w);
	}
}

// Leaving with 0 or at end of input after a level set or an auto-detection
// that no W followed, or that a device change came after, says so on
// standard error; nothing else changes.
TEST_P(PipedInputTest, LeavingWithChangesNotSavedSaysSo)
{
	struct Case {
		const char *what;
		std::string input, out;
		Commands commands;
		std::string err;
	} const cases[] = {
		{ "a set, then 0", "\n5\n250\n0\n",
		    cut_pass() + SQUELCH_PROMPT + cut_pass(),
		    { CONFIG, ACTIVE, SQUELCH, SQUELCH + "250", CONFIG, ACTIVE },
		    NOTE_UNSAVED },
		{ "a set, then end of input", "\n5\n250\n",
		    cut_pass() + SQUELCH_PROMPT + cut_pass(),
		    { CONFIG, ACTIVE, SQUELCH, SQUELCH + "250", CONFIG, ACTIVE },
		    NOTE_UNSAVED },
		{ "a set and W, then 0", "\n5\n250\nW\n0\n",
		    cut_pass() + SQUELCH_PROMPT + cut_pass() + cut_pass(),
		    { CONFIG, ACTIVE, SQUELCH, SQUELCH + "250", CONFIG, ACTIVE,
		      WRITE_PARAMS, CONFIG, ACTIVE }, "" },
		{ "an auto-detection, then 0", "\n2\n0\n", cut_pass() + cut_pass(),
		    { CONFIG, ACTIVE, AUTO_RX_NOISE, CONFIG, ACTIVE },
		    NOTE_UNSAVED },
		{ "W, then an auto-detection", "\nW\n9\n0\n",
		    cut_pass() + cut_pass() + cut_pass(),
		    { CONFIG, ACTIVE, WRITE_PARAMS, CONFIG, ACTIVE, AUTO_RX_VOICE,
		      CONFIG, ACTIVE }, NOTE_UNSAVED },
		// A device change and a tone keyed alone change no parameter.
		{ "a device change", "\n1\n2\n0\n",
		    cut_pass() + cut_selection() + cut_pass(),
		    { CONFIG, ACTIVE, ACTIVE, LIST, active_command("radio1"), CONFIG,
		      ACTIVE }, "" },
		{ "the tone keyed alone", "\nt\n6\n\n0\n",
		    cut_pass() + tone_now(true) + "\n" +
		    cut_pass(true) + TX_VOICE_PROMPT + TX_VOICE_NOT_CHANGED + "\n" +
		    cut_pass(true),
		    { CONFIG, ACTIVE, CONFIG, ACTIVE, TX_VOICE,
		      TX_VOICE_TONE, CONFIG, ACTIVE }, "" },
		// W saves the device active then, not one changed away from.
		{ "a set, a device change and W, then 0",
		    "\n5\n250\n1\n2\nW\n0\n",
		    cut_pass() + SQUELCH_PROMPT + cut_pass() + cut_selection() +
		    cut_pass() + cut_pass(),
		    { CONFIG, ACTIVE, SQUELCH, SQUELCH + "250", CONFIG, ACTIVE, ACTIVE,
		      LIST, active_command("radio1"), CONFIG, ACTIVE, WRITE_PARAMS,
		      CONFIG, ACTIVE },
		    NOTE_UNSAVED_BEFORE_CHANGE },
		{ "a set and W, then a device change",
		    "\n5\n250\nW\n1\n2\n0\n",
		    cut_pass() + SQUELCH_PROMPT + cut_pass() + cut_pass() +
		    cut_selection() + cut_pass(),
		    { CONFIG, ACTIVE, SQUELCH, SQUELCH + "250", CONFIG, ACTIVE,
		      WRITE_PARAMS, CONFIG, ACTIVE, ACTIVE, LIST,
		      active_command("radio1"), CONFIG, ACTIVE },
		    "" },
		{ "nothing changed", "\nP\n0\n", cut_pass() + cut_pass(),
		    { CONFIG, ACTIVE, PRINT_PARAMS, CONFIG, ACTIVE }, "" },
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.what);
		PipedRun r = world_run_piped(world, STDIN_PIPE, c.input);

		EXPECT_EQ(r.out, c.out);
		EXPECT_EQ(r.err, c.err);
		EXPECT_EQ(r.status, 0);
		EXPECT_EQ(world_commands(world), c.commands);
		ASSERT_NO_FATAL_FAILURE(renew());
	}
}

// A pipe held open: the lines the menu's read took in wait in its buffer,
// where a showing does not look, so the level display runs on until a line
// comes down the pipe itself; the present level's prompt then takes the one
// left waiting, and the next display of the active device, with nothing in
// the pipe, shows in full. The screen is a terminal, the input a FIFO.
TEST_P(PipedInputTest, AShowingWaitsForALineOnAPipeHeldOpenWhateverWasTakenIn)
{
	const std::string fifo = world.dir + "/stdin";
	LaunchState launch;

	ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
	// Open for reading too, so that neither end waits for the other.
	int in = open(fifo.c_str(), O_RDWR | O_CLOEXEC);
	ASSERT_NE(in, -1);
	ASSERT_EQ(write(in, "\n3\n\n", 4), 4);
	launch.stdin_path = fifo;
	start({}, launch);
	EXPECT_NEXT(cut_pass());
	// Were the empty line taken in seen, the display would end unshown.
	ASSERT_TRUE(pty_expect(pty, "Rx level: [")) << pty_rest(pty);
	ASSERT_EQ(write(in, "\n", 1), 1);
	ASSERT_TRUE(pty_expect(pty, "Current Rx voice level of [radio1]: 450\n" +
	    RX_VOICE_PROMPT)) << pty_rest(pty);
	EXPECT_NEXT(RX_VOICE_NOT_CHANGED + "\n");
	EXPECT_NEXT(sample_menu());
	close(in);
	EXPECT_EQ(exit_status(), 0);
	EXPECT_EQ(pty_rest(pty), "");
	EXPECT_EQ(world_stderr(world), "");
	EXPECT_EQ(world_commands(world), (Commands{ CONFIG, ACTIVE, LEVEL_DISPLAY,
	    RX_VOICE, CONFIG, ACTIVE }));
}

INSTANTIATE_BACKENDS(PipedInputTest);
