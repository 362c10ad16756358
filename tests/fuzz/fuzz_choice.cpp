// Fuzzes the menu choice judge with a set of keys of its own (the menu's
// table is not linked here): only one of them followed by the line feed is
// accepted, and p, t, w count as P, T, W.
#include "fuzz_input.h"
#include "menu/judge.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
	char line[255];

	fuzz_line(data, size, line, sizeof(line));
	int choice = judge_menu_choice(line, "012345689PTW");
	int first = (unsigned char)line[0];
	int known = first != '\0' && strchr("012345689PTWptw", first) != NULL;

	if (strlen(line) != 2 || line[1] != '\n' || !known) {
		FUZZ_CHECK(choice == CHOICE_INVALID);
		return 0;
	}
	FUZZ_CHECK(choice == (first >= 'a' ? first - 'a' + 'A' : first));
	return 0;
}
