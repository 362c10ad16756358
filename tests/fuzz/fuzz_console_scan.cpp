// Fuzzes the judge of a console's output against a plain one that judges
// each whole line by matching it to every shape's text: byte by byte the
// scan never overruns its line, never takes an answer back, and in the end
// it finds what the plain judge finds: the console's own lines, then the
// driver's words or a complaint, or nothing.
#include "bridge/console_words.h"

#include "fuzz_input.h"

#include <string>
#include <vector>

// strerror()'s texts, as the C library gives them.
static const std::vector<std::string> &error_texts()
{
	static std::vector<std::string> texts;

	if (texts.empty())
		for (int e = 0; e < 4096; e++)
			if (strncmp(strerror(e), "Unknown error", 13) != 0)
				texts.push_back(strerror(e));
	return texts;
}

// Whether line from li on matches text from ti on, remembered in seen
// (0 unknown, 1 no, 2 yes).
static bool matches(const std::string &text, size_t ti, const std::string &line,
    size_t li, std::vector<char> &seen)
{
	char &memo = seen[ti * (line.size() + 1) + li];

	if (memo != 0)
		return memo == 2;
	bool yes = false;
	if (ti == text.size()) {
		yes = li == line.size();
	} else if (text[ti] != '%') {
		yes = li < line.size() && line[li] == text[ti] &&
		    matches(text, ti + 1, line, li + 1, seen);
	} else if (text[ti + 1] == 's') {
		for (size_t n = li; n <= line.size() && !yes; n++)
			yes = matches(text, ti + 2, line, n, seen);
	} else if (text[ti + 1] == 'd') {
		for (size_t n = li; n < line.size() && line[n] >= '0' && line[n] <= '9' && !yes; n++)
			yes = matches(text, ti + 2, line, n + 1, seen);
	} else {
		for (const std::string &e : error_texts())
			if (!yes && line.compare(li, e.size(), e) == 0)
				yes = matches(text, ti + 2, line, li + e.size(), seen);
	}
	memo = yes ? 2 : 1;
	return yes;
}

// The shape the whole line is, as line_judge_end says it.
static int plain_judge(const std::string &line, int last)
{
	for (int k = 0; k < CONSOLE_SHAPES; k++) {
		std::string text = console_shape_text(k);
		std::vector<char> seen((text.size() + 1) * (line.size() + 1), 0);

		if (last && text.size() >= 2 && text.compare(text.size() - 2, 2, "%s") == 0)
			continue;
		if (matches(text, 0, line, 0, seen))
			return k;
	}
	if (!line.empty() && line.back() == '\r')
		return plain_judge(line.substr(0, line.size() - 1), last);
	return -1;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
	const char *bytes = reinterpret_cast<const char *>(data);
	struct ConsoleScan scan;
	int answered = 0, complained = -1;
	size_t line = 0;

	console_scan_init(&scan);
	for (size_t i = 0; i < size; i++) {
		int was = scan.answered, judged = console_scan_judged(&scan);

		console_scan_byte(&scan, bytes[i]);
		FUZZ_CHECK(scan.answered >= was);
		FUZZ_CHECK(!judged || console_scan_judged(&scan));
		FUZZ_CHECK(scan.len >= 0 && scan.len <= CONSOLE_WARNING_START_MAX);
		if (bytes[i] != '\n' || answered || complained != -1)
			continue;
		// A whole line: the plain judge's verdict, more output following
		// or not.
		std::string whole(bytes + line, i - line);
		int own = plain_judge(whole, i + 1 == size);

		if (own == -1)
			answered = 1;
		else if (console_shape_kind(own) != OWN_WARNING)
			complained = console_shape_kind(own);
		line = i + 1;
	}
	if (!answered && complained == -1 && line < size) {
		int own = plain_judge(std::string(bytes + line, size - line), 1);

		if (own == -1)
			answered = 1;
		else if (console_shape_kind(own) != OWN_WARNING)
			complained = console_shape_kind(own);
	}
	// Before the end the scan may not yet know a last line's verdict, but
	// never one the plain judge does not give.
	FUZZ_CHECK(!scan.answered || answered);
	FUZZ_CHECK(scan.complained == -1 || scan.complained == complained);
	console_scan_end(&scan);
	FUZZ_CHECK(scan.answered == answered);
	FUZZ_CHECK(scan.complained == complained);
	return 0;
}
