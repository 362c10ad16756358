// The copies of the main menu in the documents, held against the program's
// own table (menu_items, through menu_item_line and menu_keys): README's
// sample screens and the man page's list of items.
#include "menu/judge.h"
#include "menu/menu.h"

#include "sim/driver_model.h"

#include <gtest/gtest.h>
#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>

// The program's item lines, line ends included, for a device to which the
// receive tuning items (rx) and the transmit CTCSS item (ctcss) apply or not.
static std::string program_menu(bool rx, bool ctcss, bool tone)
{
	struct DeviceConfig config = { rx, ctcss, 0 };
	char line[512];
	std::string s;
	int n;

	for (int i = 0; (n = menu_item_line(i, &config, tone, line,
	    (int)sizeof(line))) != 0; i++) {
		if (n < 0) {
			ADD_FAILURE() << "item " << i << " does not fit " << sizeof(line);
			break;
		}
		s.append(line, (size_t)n);
	}
	return s;
}

static std::string source_file(const char *name)
{
	std::ifstream f(std::string(TARV_SOURCE_DIR "/") + name, std::ios::binary);
	std::stringstream text;

	text << f.rdbuf();
	EXPECT_FALSE(text.str().empty()) << name;
	return text.str();
}

// Each sample screen's menu, the lines between the driver's line on the
// active device and the empty line before the prompt, is the one the
// program shows for that device of the simulator's sample, which the demo
// runs, with the test tone off or on.
TEST(MenuCopies, ReadmesScreensShowTheProgramsMenu)
{
	const std::string readme = source_file("README.md");
	const std::string active = "Active Tarv device is [";
	int screens = 0;

	for (size_t prompt = readme.find(menu_prompt); prompt != std::string::npos;
	    prompt = readme.find(menu_prompt, prompt + 1)) {
		size_t top = readme.rfind(active, prompt);

		ASSERT_NE(top, std::string::npos) << "a prompt at " << prompt <<
		    " with no screen above it";
		const size_t name_at = top + active.size();
		const std::string name = readme.substr(name_at,
		    readme.find("]\n", name_at) - name_at);
		top = readme.find('\n', top) + 1;
		const std::string shown = readme.substr(top, prompt - top);
		SCOPED_TRACE("README's menu screen number " + std::to_string(++screens) +
		    ", of " + name);
		const struct DriverDevice *device = nullptr;

		for (int i = 0; i < driver_sample.count; i++)
			if (name == driver_sample.dev[i].name)
				device = &driver_sample.dev[i];
		ASSERT_NE(device, nullptr) << "no device of the sample";
		const bool rx = device->config[0] != 0, ctcss = device->config[1] != 0;

		if (shown != program_menu(rx, ctcss, true)) {
			EXPECT_EQ(shown, program_menu(rx, ctcss, false));
		}
	}
	EXPECT_GT(screens, 0) << "no menu screen found in README";
}

// The paragraph of "Menu items": one entry for each key, in the menu's
// order; the letters that may be typed in lower case; and the digits that
// are no item.
TEST(MenuCopies, TheManPageListsTheProgramsItems)
{
	const std::string page = source_file("docs/tarv-tune-menu.1");
	const std::string keys = menu_keys();
	const size_t list = page.find(".Ss Menu items\n");
	const size_t end = page.find("\n.El\n", list);

	ASSERT_NE(list, std::string::npos);
	ASSERT_NE(end, std::string::npos);
	std::string listed;
	for (size_t at = page.find("\n.It Cm ", list); at < end;
	    at = page.find("\n.It Cm ", at + 1))
		listed += page.substr(at + 8, page.find('\n', at + 1) - at - 8);
	EXPECT_EQ(listed, keys) << "the keys of the man page's items";

	const size_t lower = page.find("may be given in lower case.");
	ASSERT_NE(lower, std::string::npos);
	const size_t paragraph = page.rfind("\n.Pp\n", lower);
	std::string letters, named;
	for (char k : keys)
		if (k >= 'A' && k <= 'Z')
			letters += (char)(k - 'A' + 'a');
	for (size_t at = page.find("\n.Ql ", paragraph); at < lower;
	    at = page.find("\n.Ql ", at + 1))
		named += page[at + 5];
	EXPECT_EQ(named, letters) << "the letters that may be typed in lower case";

	// The digits that are no item, named in one sentence, or in none.
	std::string missing, sentence;
	for (char d = '1'; d <= '9'; d++)
		if (keys.find(d) == std::string::npos)
			missing += d;
	for (size_t i = 0; i < missing.size(); i++)
		sentence += std::string(i == 0 ? "" : i + 1 < missing.size() ? ", " :
		    " and ") + missing[i];
	if (missing.size() == 1)
		sentence = "There is no item " + sentence + ".\n";
	else if (!missing.empty())
		sentence = "There are no items " + sentence + ".\n";
	const size_t at = std::min(page.find("There is no item "),
	    page.find("There are no items "));
	EXPECT_EQ(at == std::string::npos ? "" :
	    page.substr(at, page.find('\n', at) + 1 - at), sentence)
	    << "the digits that are no item";
}
