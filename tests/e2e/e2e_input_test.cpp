// Standard input that is no terminal, against every server: a pipe, a file
// or /dev/null, each line used once in order; lines too long, lines holding
// NUL and lines that input ended before their line feed, none of which may
// send anything; and the note of parameters left unsaved.
#include "../support/texts.h"
#include "../support/world.h"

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

// Every run here ends at its end of input, which cuts each display short.
TEST_P(MenuTest, EveryLineOfAPipeOrFileIsUsedOnceInOrder)
{
	struct Case {
		StdinKind kind;
		std::string input, out;
		Commands commands;
	} const cases[] = {
		// The display of the active device takes "5", the level display
		// of item 8 takes "0": nothing is set.
		{ STDIN_PIPE, "5\n8\n0\n", cut_pass() + TX_CTCSS_PROMPT +
		    TX_CTCSS_NOT_CHANGED + "\n" + cut_pass(),
		    { CONFIG, ACTIVE, TX_CTCSS, CONFIG, ACTIVE } },
		{ STDIN_FILE, "5\n8\n0\n", cut_pass() + TX_CTCSS_PROMPT +
		    TX_CTCSS_NOT_CHANGED + "\n" + cut_pass(),
		    { CONFIG, ACTIVE, TX_CTCSS, CONFIG, ACTIVE } },
		{ STDIN_DEVNULL, "", cut_pass(), { CONFIG, ACTIVE } },
		{ STDIN_PIPE, "\n0\n", cut_pass(), { CONFIG, ACTIVE } },
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.input + " kind " + std::to_string(c.kind));
		World w;
		w.backend = world.backend;
		ASSERT_TRUE(world_init(w));
		PipedRun r = world_run_piped(w, c.kind, c.input);

		EXPECT_EQ(r.out, c.out);
		EXPECT_EQ(r.err, "");
		EXPECT_EQ(r.status, 0);
		EXPECT_EQ(world_commands(w), c.commands);
		world_remove(w);
	}
}

// The first line of each input goes to the display of the active device,
// the second is the choice; a level dialog's display takes one more.
TEST_P(MenuTest, NoPartOfABadLineIsSentOrTakenForTheNext)
{
	const std::string squelch_error = SQUELCH_BAD_ENTRY + "\n";
	const std::string tone_on = tone_now(true) + "\n";
	struct Case {
		const char *what;
		std::string input, out;
		Commands commands;
	} const cases[] = {
		{ "a NUL in a level", bytes("\n5\n\n25\0junk\n"),
		    cut_pass() + SQUELCH_PROMPT + squelch_error + cut_pass(),
		    { CONFIG, ACTIVE, SQUELCH, CONFIG, ACTIVE } },
		{ "a NUL first, tone on: nothing keyed",
		    bytes("\nt\n\n6\n\n\0" "600\n"),
		    cut_pass() + tone_on + cut_pass(true) +
		    TX_VOICE_PROMPT +
		    TX_VOICE_BAD_ENTRY + "\n" + cut_pass(true),
		    { CONFIG, ACTIVE, CONFIG, ACTIVE, TX_VOICE,
		      CONFIG, ACTIVE } },
		{ "a NUL in a device number", bytes("\n1\n\n2\0zz\n"),
		    cut_pass() + cut_selection() +
		    DEVICE_BAD_ENTRY + "\n" + cut_pass(),
		    { CONFIG, ACTIVE, ACTIVE, LIST, CONFIG, ACTIVE } },
		{ "98 zeros then 250 at the squelch prompt",
		    "\n5\n\n" + std::string(98, '0') + "250\n",
		    cut_pass() + SQUELCH_PROMPT + squelch_error + cut_pass(),
		    { CONFIG, ACTIVE, SQUELCH, CONFIG, ACTIVE } },
		{ "254 characters then W at the menu", "\n" + std::string(254, 'x') + "W\n",
		    cut_pass() + INVALID_CHOICE + "\n" + cut_pass(),
		    { CONFIG, ACTIVE, CONFIG, ACTIVE } },
		// A line that input ended before its line feed was never
		// confirmed: at a prompt it is end of input, and nothing is sent.
		{ "a squelch level never ended", "\n5\n\n250",
		    cut_pass() + SQUELCH_PROMPT +
		    SQUELCH_NOT_CHANGED + "\n" + cut_pass(),
		    { CONFIG, ACTIVE, SQUELCH, CONFIG, ACTIVE } },
		{ "tone on, a transmit level never ended", "\nt\n\n6\n\n250",
		    cut_pass() + tone_on + cut_pass(true) +
		    TX_VOICE_PROMPT +
		    TX_VOICE_NOT_CHANGED + "\n" + cut_pass(true),
		    { CONFIG, ACTIVE, CONFIG, ACTIVE, TX_VOICE,
		      CONFIG, ACTIVE } },
		{ "a device number never ended", "\n1\n\n2",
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
// standard error; nothing else changes. Every display is cut by the line
// waiting after it.
TEST_P(MenuTest, LeavingWithChangesNotSavedSaysSo)
{
	struct Case {
		const char *what;
		std::string input, out;
		Commands commands;
		std::string err;
	} const cases[] = {
		{ "a set, then 0", "\n5\n\n250\n\n\n0\n",
		    cut_pass() + SQUELCH_PROMPT + cut_pass(),
		    { CONFIG, ACTIVE, SQUELCH, SQUELCH + "250", CONFIG, ACTIVE },
		    NOTE_UNSAVED },
		{ "a set, then end of input", "\n5\n\n250\n\n",
		    cut_pass() + SQUELCH_PROMPT + cut_pass(),
		    { CONFIG, ACTIVE, SQUELCH, SQUELCH + "250", CONFIG, ACTIVE },
		    NOTE_UNSAVED },
		{ "a set and W, then 0", "\n5\n\n250\n\n\nW\n\n\n0\n",
		    cut_pass() + SQUELCH_PROMPT + cut_pass() + cut_pass(),
		    { CONFIG, ACTIVE, SQUELCH, SQUELCH + "250", CONFIG, ACTIVE,
		      WRITE_PARAMS, CONFIG, ACTIVE }, "" },
		{ "an auto-detection, then 0", "\n2\n\n\n0\n", cut_pass() + cut_pass(),
		    { CONFIG, ACTIVE, AUTO_RX_NOISE, CONFIG, ACTIVE },
		    NOTE_UNSAVED },
		{ "W, then an auto-detection", "\nW\n\n\n9\n\n\n0\n",
		    cut_pass() + cut_pass() + cut_pass(),
		    { CONFIG, ACTIVE, WRITE_PARAMS, CONFIG, ACTIVE, AUTO_RX_VOICE,
		      CONFIG, ACTIVE }, NOTE_UNSAVED },
		// A device change and a tone keyed alone change no parameter.
		{ "a device change", "\n1\n\n2\n\n\n0\n",
		    cut_pass() + cut_selection() + cut_pass(),
		    { CONFIG, ACTIVE, ACTIVE, LIST, active_command("radio1"), CONFIG,
		      ACTIVE }, "" },
		{ "the tone keyed alone", "\nt\n\n6\n\n\n\n\n0\n",
		    cut_pass() + tone_now(true) + "\n" +
		    cut_pass(true) + TX_VOICE_PROMPT + TX_VOICE_NOT_CHANGED + "\n" +
		    cut_pass(true),
		    { CONFIG, ACTIVE, CONFIG, ACTIVE, TX_VOICE,
		      TX_VOICE_TONE, CONFIG, ACTIVE }, "" },
		// W saves the device active then, not one changed away from.
		{ "a set, a device change and W, then 0",
		    "\n5\n\n250\n\n" "\n1\n\n2\n\n" "\nW\n\n" "\n0\n",
		    cut_pass() + SQUELCH_PROMPT + cut_pass() + cut_selection() +
		    cut_pass() + cut_pass(),
		    { CONFIG, ACTIVE, SQUELCH, SQUELCH + "250", CONFIG, ACTIVE, ACTIVE,
		      LIST, active_command("radio1"), CONFIG, ACTIVE, WRITE_PARAMS,
		      CONFIG, ACTIVE },
		    NOTE_UNSAVED_BEFORE_CHANGE },
		{ "a set and W, then a device change",
		    "\n5\n\n250\n\n" "\nW\n\n" "\n1\n\n2\n\n" "\n0\n",
		    cut_pass() + SQUELCH_PROMPT + cut_pass() + cut_pass() +
		    cut_selection() + cut_pass(),
		    { CONFIG, ACTIVE, SQUELCH, SQUELCH + "250", CONFIG, ACTIVE,
		      WRITE_PARAMS, CONFIG, ACTIVE, ACTIVE, LIST,
		      active_command("radio1"), CONFIG, ACTIVE },
		    "" },
		{ "nothing changed", "\nP\n\n\n0\n", cut_pass() + cut_pass(),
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
