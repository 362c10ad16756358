// Fuzzes the judge of a console's output: byte by byte it never overruns its
// line, never takes an answer back, calls lines that begin like a warning
// warnings, and any other whole line an answer.
#include "bridge/console_warning.h"

#include "fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
	const char *bytes = reinterpret_cast<const char *>(data);
	struct ConsoleScan scan;
	size_t line = 0;
	int answer_seen = 0;

	console_scan_init(&scan);
	for (size_t i = 0; i < size; i++) {
		int was = scan.answered, judged = console_scan_judged(&scan);

		console_scan_byte(&scan, bytes[i]);
		FUZZ_CHECK(scan.answered >= was);
		// An answer once judged stays so, and only an answer is judged.
		FUZZ_CHECK(!judged || console_scan_judged(&scan));
		FUZZ_CHECK(!console_scan_judged(&scan) || scan.answered);
		FUZZ_CHECK(scan.len >= 0 && scan.len <= CONSOLE_WARNING_START_MAX);
		if (bytes[i] != '\n')
			continue;
		if (console_warning_kind(bytes + line, (int)(i - line)) == -1)
			answer_seen = 1;
		FUZZ_CHECK(scan.answered == answer_seen);
		line = i + 1;
	}
	// A line still open that begins like a warning is no answer yet.
	if (!answer_seen && console_warning_kind(bytes + line, (int)(size - line)) != -1)
		FUZZ_CHECK(!scan.answered);
	// At the end only an unended line that is no warning's start answers.
	int was = scan.answered;
	console_scan_end(&scan);
	FUZZ_CHECK(scan.answered >= was);
	FUZZ_CHECK(scan.answered == was || (line < size &&
	    console_warning_kind(bytes + line, (int)(size - line)) == -1));
	return 0;
}
