// The four level dialogs through a terminal: main paths, no value, entry
// errors, the tone variants and the receive voice loop, against each server.
#include "../support/texts.h"
#include "../support/world.h"

#include <string>
#include <vector>

using Commands = std::vector<std::string>;

static const std::string TONE_MENU = menu_screen("radio1", true, true, true);

// What one run-once dialog shows, says and sends (radio1's sample levels).
struct Dialog {
	const char *item;
	std::string show;	// command that shows the present level
	const char *present;	// the driver's answer to it
	std::string prompt, unchanged, entry_error;
	const char *set_text;	// the driver's answer to a new level of 250
};

static const Dialog squelch = { "5\n", SQUELCH,
	"Current Rx squelch level of [radio1]: 350\n",
	SQUELCH_PROMPT, SQUELCH_NOT_CHANGED + "\n", SQUELCH_BAD_ENTRY + "\n",
	"Rx squelch level of [radio1] set to 250\n" };
static const Dialog tx_voice = { "6\n", TX_VOICE,
	"Current Tx voice level of [radio1]: 600\n",
	TX_VOICE_PROMPT, TX_VOICE_NOT_CHANGED + "\n", TX_VOICE_BAD_ENTRY + "\n",
	"Tx voice level of [radio1] set to 250\n" };
static const Dialog tx_ctcss = { "8\n", TX_CTCSS,
	"Current Tx CTCSS modulation level of [radio1]: 200\n",
	TX_CTCSS_PROMPT, TX_CTCSS_NOT_CHANGED + "\n", TX_CTCSS_BAD_ENTRY + "\n",
	"Tx CTCSS modulation level of [radio1] set to 250\n" };

class LevelTest : public EveryServerTest {
protected:
	Commands expected = { CONFIG, ACTIVE };
	bool unsaved = false;	// a level was sent, and no W followed

	void SetUp() override
	{
		EveryServerTest::SetUp();
		start();
		EXPECT_NEXT(sample_menu());
	}
	// Opens the dialog: its present level (the sample's unless given) and
	// its prompt.
	void open(const Dialog &d, int level = -1)
	{
		std::string present = d.present;

		if (level >= 0)
			present.replace(present.rfind(' ') + 1, std::string::npos,
			    std::to_string(level) + "\n");
		send(d.item);
		EXPECT_NEXT(present);
		EXPECT_NEXT(d.prompt);
		expected.push_back(d.show);
	}
	// A command that sets a level, and so leaves it to be saved.
	void sent_level(const std::string &command)
	{
		expected.push_back(command);
		unsaved = true;
	}
	void back_to(const std::string &menu)
	{
		EXPECT_NEXT(menu);
		expected.insert(expected.end(), { CONFIG, ACTIVE });
	}
	void leave()
	{
		EveryServerTest::leave();
		EXPECT_EQ(world_commands(world), expected);
		EXPECT_EQ(world_stderr(world), unsaved ? NOTE_UNSAVED : "");
	}
};

TEST_P(LevelTest, EachDialogSetsItsLevelAndReadsItBack)
{
	for (const Dialog *d : { &squelch, &tx_voice, &tx_ctcss }) {
		SCOPED_TRACE(d->show);
		open(*d);
		send("250\n");
		EXPECT_NEXT(d->set_text);
		sent_level(std::string(d->show) + "250");
		back_to(sample_menu());
		// the driver now shows the value just set
		open(*d, 250);
		send("\n");
		EXPECT_NEXT(d->unchanged);
		back_to(sample_menu());
	}
	leave();
}

TEST_P(LevelTest, EntryErrorsSendNothingAndLeadingZerosVanish)
{
	const char *errors[] = { "1000", "-5", "+5", "5 ", "12a", "99999999999",
		"4294967646", " 7" };

	for (const char *e : errors) {
		SCOPED_TRACE(e);
		open(squelch);
		send(std::string(e) + "\n");
		EXPECT_NEXT(squelch.entry_error);
		back_to(sample_menu());
	}
	struct {
		const char *entry, *sent;	// sent: the level the command carries
		int level;
	} const accepted[] = { { "007", "7", 350 }, { "0", "0", 7 },
		{ "999", "999", 0 } };
	for (const auto &a : accepted) {
		SCOPED_TRACE(a.entry);
		open(squelch, a.level);
		send(std::string(a.entry) + "\n");
		ASSERT_TRUE(pty_expect(pty, "set to "));
		ASSERT_TRUE(pty_expect(pty, "\n"));
		sent_level(SQUELCH + a.sent);
		back_to(sample_menu());
	}
	leave();
}

TEST_P(LevelTest, TheToneOffTransmitDialogsSendNothingForNoValue)
{
	for (const Dialog *d : { &tx_voice, &tx_ctcss }) {
		open(*d);
		send("\n");
		EXPECT_NEXT(d->unchanged);
		back_to(sample_menu());
		open(*d);
		send("x\n");
		EXPECT_NEXT(d->entry_error);
		back_to(sample_menu());
	}
	leave();
}

TEST_P(LevelTest, WithTheToneOnTheTransmitDialogsKeyIt)
{
	send("t\n");
	EXPECT_NEXT(tone_now(true) + "\n");
	back_to(TONE_MENU);
	struct {
		const Dialog *d;
		const char *keyed, *keyed_value;
	} const cases[] = {
		{ &tx_voice, "Transmitter keyed with test tone at Tx voice level 600\n",
		    "Transmitter keyed with test tone at Tx voice level 321\n" },
		{ &tx_ctcss, "Transmitter keyed with CTCSS tone at Tx CTCSS modulation level 200\n",
		    "Transmitter keyed with CTCSS tone at Tx CTCSS modulation level 321\n" },
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.d->show);
		// No value: the message, then the tone with the level as it is.
		open(*c.d);
		send("\n");
		EXPECT_NEXT(c.d->unchanged);
		EXPECT_NEXT(std::string(c.keyed) + "Transmitter unkeyed\n");
		expected.push_back(c.d->show + "K");
		back_to(TONE_MENU);
		// A value: set and keyed in one command.
		open(*c.d);
		send("321\n");
		std::string set = c.d->set_text;
		EXPECT_NEXT(set.substr(0, set.size() - 4) + "321\n" + c.keyed_value +
		    "Transmitter unkeyed\n");
		sent_level(std::string(c.d->show) + "K321");
		back_to(TONE_MENU);
		// An entry error keys nothing.
		open(*c.d, 321);
		send("3 2 1\n");
		EXPECT_NEXT(c.d->entry_error);
		back_to(TONE_MENU);
	}
	leave();
}

// 98 zeros and "250" would send "e0" and leave "250" for the menu: the
// whole line is one entry error, and nothing is sent.
TEST_P(LevelTest, ALongEntryIsOneEntryError)
{
	open(squelch);
	send(std::string(98, '0') + "250\n");
	EXPECT_NEXT(squelch.entry_error);
	back_to(sample_menu());
	pty_drain(pty, 300);
	EXPECT_EQ(pty_rest(pty), "");
	leave();
}

// A dialog's input in a session of its own: end of input, Enter at the display.
class LevelInputTest : public EveryServerTest {};

// Nobody is at the keyboard any more: the transmitter must not be keyed,
// whatever the tone setting says. One session per dialog, as each ends.
TEST_P(LevelInputTest, EndOfInputAtAToneOnTransmitPromptKeysNothing)
{
	const Dialog *dialogs[] = { &tx_voice, &tx_ctcss };
	Commands expected;

	for (const Dialog *d : dialogs) {
		SCOPED_TRACE(d->show);
		start();
		EXPECT_NEXT(sample_menu());
		send("t\n");
		EXPECT_NEXT(tone_now(true) + "\n");
		EXPECT_NEXT(TONE_MENU);
		send(d->item);
		EXPECT_NEXT(d->present);
		EXPECT_NEXT(d->prompt);
		send("\x04");
		EXPECT_NEXT(d->unchanged);
		EXPECT_NEXT(TONE_MENU);
		EXPECT_EQ(exit_status(), 0);
		EXPECT_EQ(pty_rest(pty), "");
		pty_close(pty);
		pty = PtySession();
		expected.insert(expected.end(), { CONFIG, ACTIVE, CONFIG, ACTIVE,
		    d->show, CONFIG, ACTIVE });
	}
	EXPECT_EQ(world_commands(world), expected);
	EXPECT_EQ(world_stderr(world), "");
}

// The receive voice dialog, with a level display of two meter updates.
class RxVoiceTest : public LevelTest {
protected:
	void SetUp() override
	{
		world.display_updates = 2;
		LevelTest::SetUp();
	}
	void display_and_present(int level)
	{
		EXPECT_NEXT("\rRx level: [                    ]   0%"
		    "\rRx level: [#######             ]  37%\n");
		EXPECT_NEXT("Current Rx voice level of [radio1]: " +
		    std::to_string(level) + "\n");
		EXPECT_NEXT(RX_VOICE_PROMPT);
		expected.insert(expected.end(), { LEVEL_DISPLAY, RX_VOICE });
	}
};

TEST_P(RxVoiceTest, ItLoopsUntilAnEntryGivesNoValue)
{
	send("3\n");
	display_and_present(450);
	send("300\n");
	EXPECT_NEXT("Rx voice level of [radio1] set to 300\n");
	sent_level(RX_VOICE + "300");
	display_and_present(300);
	send("abc\n");
	EXPECT_NEXT(RX_VOICE_BAD_ENTRY + "\n");
	display_and_present(300);
	send("\n");
	EXPECT_NEXT(RX_VOICE_NOT_CHANGED + "\n");
	back_to(sample_menu());
	leave();
}

TEST_P(LevelInputTest, EnterDuringTheLevelDisplayGoesOnToThePresentValue)
{
	start();
	EXPECT_NEXT(sample_menu());
	send("3\n");
	ASSERT_NO_FATAL_FAILURE(cut_level_display("\n", 450));
	send("\n");
	EXPECT_NEXT(RX_VOICE_NOT_CHANGED + "\n");
	EXPECT_NEXT(sample_menu());
	leave();
}

INSTANTIATE_BACKENDS(LevelTest);
INSTANTIATE_BACKENDS(RxVoiceTest);
INSTANTIATE_BACKENDS(LevelInputTest);
