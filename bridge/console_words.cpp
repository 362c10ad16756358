// The one table of the remote console's own lines, and the judge of a
// console's output against it, byte by byte.
#include "console_words.h"

#include <limits.h>
#include <stddef.h>
#include <string.h>

// A line the console prints: its text, holes and all (%s any text, %d a
// number of digits, %E the system's description of an error as strerror()
// gives it in the C locale, which the console never leaves), what it is,
// and the releases it belongs to. tools/check-console-words holds the
// table to the sources of Asterisk 20 and 22: every line the console can
// print before its command is sent, or instead of it.
struct Shape {
	const char *text;
	enum OwnWords kind;
	int releases;
};

static constexpr int BOTH = RELEASE_20 | RELEASE_22;

static constexpr Shape shapes[] = {
	// main/asterisk.c: main(), before the console connects
	{ "'alwaysfork' is not compatible with console or remote console mode; ignored",
	    OWN_WARNING, BOTH },
	{ "Unable to disable core size resource limit: %E", OWN_WARNING, BOTH },
	{ "Unable to check file descriptor limit: %E", OWN_WARNING, BOTH },
	{ "Cannot open a file descriptor at boot? %E", OWN_WARNING, BOTH },
	{ "Cannot open maximum file descriptor %d at boot? %E", OWN_WARNING, BOTH },
	{ "Maximum select()able file descriptor is %d", OWN_WARNING, BOTH },
	{ "Unable to create socket file directory.  Remote consoles will not be able "
	    "to connect! (%E)", OWN_WARNING, BOTH },
	{ "No such group '%s'!", OWN_COMPLAINT, BOTH },
	{ "Unable to chgrp run directory to %d (%s)", OWN_WARNING, BOTH },
	{ "Unable to setgid to %d (%s)", OWN_COMPLAINT, BOTH },
	{ "Unable to drop unneeded groups", OWN_COMPLAINT, BOTH },
	{ "Unable to set the process for core dumps after changing to a non-root "
	    "user. %E", OWN_WARNING, BOTH },
	{ "Unable to access the running directory (%E).  Changing to '/' for "
	    "compatibility.", OWN_WARNING, BOTH },
	{ "chdir(\"/\") failed?!! %E", OWN_WARNING, BOTH },
	{ "Unable to create socket: %E", OWN_WARNING, BOTH },
	{ "Unable to connect to remote asterisk (does %s exist?)", OWN_NOT_CONNECTED, BOTH },
	// ast_remotecontrol(): the server's greeting, and the command's write
	{ "read() failed: %E", OWN_COMPLAINT, BOTH },
	{ "write() failed: %E", OWN_COMPLAINT, BOTH },
	// main/options.c: asterisk.conf's options
	{ "Unable to open specified master config file '%s', using built-in defaults",
	    OWN_WARNING, BOTH },
	{ "Cannot obtain load average on this system. 'maxload' option disabled.",
	    OWN_WARNING, BOTH },
	{ "Cannot obtain hostname for this system.  Using '%s' instead.", OWN_WARNING, BOTH },
	{ "'%s' is not a valid setting for the lockmode option, defaulting to 'lockfile'",
	    OWN_WARNING, BOTH },
	{ "Invalid Entity ID '%s' provided", OWN_WARNING, BOTH },
	{ "'%s' is not a valid setting for the stdexten option, defaulting to 'gosub'",
	    OWN_WARNING, BOTH },
	// main/utils.c: the entity id seeded from a network interface
	{ "Unable to open socket for seeding global EID. You will have to set it "
	    "manually.", OWN_WARNING, BOTH },
	{ "No ethernet interface found for seeding global EID. You will have to set "
	    "it manually.", OWN_WARNING, BOTH },
	{ "Unable to allocate memory for seeding global EID. You will have to set it "
	    "manually.", OWN_WARNING, BOTH },
	{ "Unable to retrieve ethernet interfaces for seeding global EID. You will "
	    "have to set it manually.", OWN_WARNING, BOTH },
	// main/channel.c: the channel_storage_backend option
	{ "Invalid channel storage backend '%s' specified.  Attempting to use "
	    "default '%s'.", OWN_WARNING, BOTH },
	{ "Unable to find default channel storage backend '%s'.", OWN_WARNING, BOTH },
	// main/config.c: the parser of asterisk.conf and what it includes
	{ "Maximum Include level (%d) exceeded", OWN_WARNING, BOTH },
	{ "'%s', line %d:  Same File included more than once! This data will be "
	    "saved in %s if saved back to disk.", OWN_WARNING, BOTH },
	{ "Failed to initialize the comment buffer!", OWN_WARNING, BOTH },
	{ "Glob Expansion of pattern '%s' failed: Not enough memory", OWN_WARNING, BOTH },
	{ "Glob Expansion of pattern '%s' failed: Read error", OWN_WARNING, BOTH },
	{ "'%s' is not a regular file, ignoring", OWN_WARNING, BOTH },
	{ "Line %d too long, skipping. It begins with: %s...", OWN_WARNING, BOTH },
	{ "Maximum nest limit of %d reached.", OWN_WARNING, BOTH },
	{ "Unterminated comment detected beginning on line %d", OWN_WARNING, BOTH },
	{ "Failed to construct command string to execute %s.", OWN_WARNING, BOTH },
	{ "#exec <%s>: Failed to execute: %E", OWN_WARNING, BOTH },
	{ "#exec <%s>: %s... <truncated>", OWN_WARNING, BOTH },
	{ "#exec <%s>: %s", OWN_WARNING, BOTH },
	{ "#exec <%s>: Failed to retrieve exit status: %E", OWN_WARNING, BOTH },
	{ "#exec <%s>: Exited with return value %d", OWN_WARNING, BOTH },
	{ "#exec <%s>: Unable to stat() temporary file `%s': %E", OWN_WARNING, BOTH },
	{ "#exec <%s>: The program generated no usable output.", OWN_WARNING, BOTH },
	{ "parse error: no closing ']', line %d of %s", OWN_WARNING, BOTH },
	{ "parse error: no closing ')', line %d of %s", OWN_WARNING, BOTH },
	{ "Category addition requested, but category '%s' does not exist, line %d "
	    "of %s", OWN_WARNING, BOTH },
	{ "Inheritance requested, but category '%s' does not exist, line %d of %s",
	    OWN_WARNING, BOTH },
	{ "Inheritance requested, but allocation failed", OWN_WARNING, BOTH },
	{ "Cannot perform #exec unless execincludes option is enabled in "
	    "asterisk.conf (options section)!", OWN_WARNING, BOTH },
	{ "Unknown directive '#%s' at line %d of %s", OWN_WARNING, BOTH },
	{ "Directive '#%s' needs an argument (%s) at line %d of %s", OWN_WARNING, BOTH },
	{ "The file '%s' was listed as a #include but it does not exist.",
	    OWN_WARNING, BOTH },
	{ "parse error: No category context for line %d of %s", OWN_WARNING, BOTH },
	{ "Invalid escape in line %d of %s", OWN_WARNING, BOTH },
	{ "No variable name in line %d of %s", OWN_WARNING, BOTH },
	{ "No '=' (equal sign) in line %d of %s", OWN_WARNING, BOTH },
	// main/cli.c: the server's refusal of a command it does not have,
	// relayed by the console
	{ "No such command '%s' (type 'core show help %s' for other possible "
	    "commands)", OWN_NO_COMMAND, BOTH },
};

// strerror()'s texts in the C locale (glibc), in byte order: what an %E
// hole may hold. tests/unit/console_words_test.cpp holds them to the
// running C library's.
static constexpr const char *error_texts[] = {
	".lib section in a.out corrupted",
	"Accessing a corrupted shared library",
	"Address already in use",
	"Address family not supported by protocol",
	"Advertise error",
	"Argument list too long",
	"Attempting to link in too many shared libraries",
	"Bad address",
	"Bad file descriptor",
	"Bad font file format",
	"Bad message",
	"Block device required",
	"Broken pipe",
	"Can not access a needed shared library",
	"Cannot allocate memory",
	"Cannot assign requested address",
	"Cannot exec a shared library directly",
	"Cannot send after transport endpoint shutdown",
	"Channel number out of range",
	"Communication error on send",
	"Connection refused",
	"Connection reset by peer",
	"Connection timed out",
	"Destination address required",
	"Device not a stream",
	"Device or resource busy",
	"Directory not empty",
	"Disk quota exceeded",
	"Exchange full",
	"Exec format error",
	"File descriptor in bad state",
	"File exists",
	"File name too long",
	"File too large",
	"Function not implemented",
	"Host is down",
	"Identifier removed",
	"Illegal seek",
	"Inappropriate ioctl for device",
	"Input/output error",
	"Interrupted system call",
	"Interrupted system call should be restarted",
	"Invalid argument",
	"Invalid cross-device link",
	"Invalid exchange",
	"Invalid or incomplete multibyte or wide character",
	"Invalid request code",
	"Invalid request descriptor",
	"Invalid slot",
	"Is a directory",
	"Is a named type file",
	"Key has been revoked",
	"Key has expired",
	"Key was rejected by service",
	"Level 2 halted",
	"Level 2 not synchronized",
	"Level 3 halted",
	"Level 3 reset",
	"Link has been severed",
	"Link number out of range",
	"Machine is not on the network",
	"Memory page has hardware error",
	"Message too long",
	"Multihop attempted",
	"Name not unique on network",
	"Network dropped connection on reset",
	"Network is down",
	"Network is unreachable",
	"No CSI structure available",
	"No XENIX semaphores available",
	"No anode",
	"No buffer space available",
	"No child processes",
	"No data available",
	"No locks available",
	"No medium found",
	"No message of desired type",
	"No route to host",
	"No space left on device",
	"No such device",
	"No such device or address",
	"No such file or directory",
	"No such process",
	"Not a XENIX named type file",
	"Not a directory",
	"Numerical argument out of domain",
	"Numerical result out of range",
	"Object is remote",
	"Operation already in progress",
	"Operation canceled",
	"Operation not permitted",
	"Operation not possible due to RF-kill",
	"Operation not supported",
	"Operation now in progress",
	"Out of streams resources",
	"Owner died",
	"Package not installed",
	"Permission denied",
	"Protocol driver not attached",
	"Protocol error",
	"Protocol family not supported",
	"Protocol not available",
	"Protocol not supported",
	"Protocol wrong type for socket",
	"RFS specific error",
	"Read-only file system",
	"Remote I/O error",
	"Remote address changed",
	"Required key not available",
	"Resource deadlock avoided",
	"Resource temporarily unavailable",
	"Socket operation on non-socket",
	"Socket type not supported",
	"Software caused connection abort",
	"Srmount error",
	"Stale file handle",
	"State not recoverable",
	"Streams pipe error",
	"Structure needs cleaning",
	"Success",
	"Text file busy",
	"Timer expired",
	"Too many levels of symbolic links",
	"Too many links",
	"Too many open files",
	"Too many open files in system",
	"Too many references: cannot splice",
	"Too many users",
	"Transport endpoint is already connected",
	"Transport endpoint is not connected",
	"Value too large for defined data type",
	"Wrong medium type",
};

enum { ERROR_TEXTS = sizeof(error_texts) / sizeof(error_texts[0]) };

static constexpr size_t text_length(const char *s)
{
	size_t n = 0;

	while (s[n] != '\0')
		n++;
	return n;
}

// The bytes of a shape's text before its first hole.
static constexpr size_t head_length(const char *s)
{
	size_t n = 0;

	while (s[n] != '\0' && s[n] != '%')
		n++;
	return n;
}

static constexpr int text_before(const char *a, const char *b)
{
	size_t i = 0;

	while (a[i] != '\0' && a[i] == b[i])
		i++;
	return (unsigned char)a[i] < (unsigned char)b[i];
}

// True when byte c is in no error text.
static constexpr int in_no_error_text(char c)
{
	for (const char *t : error_texts)
		for (size_t i = 0; t[i] != '\0'; i++)
			if (t[i] == c)
				return 0;
	return 1;
}

// The holes are %s, %d and %E; a shape begins with a byte of its own and
// has at most one %E, and the bytes before it, back to the last hole, run
// from the line's start or hold one that no error text has: so an %E hole
// is entered again only once its bytes can be no error text, and one
// place per hole says which texts they may be.
static constexpr int shapes_are_well_formed()
{
	for (const Shape &s : shapes) {
		int errors = 0;
		size_t run = 0;

		if (s.text[0] == '%' || s.releases == 0 || (s.releases & ~BOTH) != 0)
			return 0;
		for (size_t i = 0; s.text[i] != '\0'; i++) {
			if (s.text[i] != '%') {
				continue;
			}
			char h = s.text[i + 1];
			if (h != 's' && h != 'd' && h != 'E')
				return 0;
			if (h == 'E') {
				int guarded = run == 0;

				for (size_t k = run; k < i; k++)
					if (in_no_error_text(s.text[k]))
						guarded = 1;
				if (!guarded || ++errors > 1)
					return 0;
			}
			run = i + 2;
			i++;
		}
	}
	return 1;
}

static constexpr int error_holes()
{
	int n = 0;

	for (const Shape &s : shapes)
		for (size_t i = 0; s.text[i] != '\0'; i++)
			if (s.text[i] == '%' && s.text[i + 1] == 'E')
				n++;
	return n;
}

// The places past each shape's head: from its head's end to its text's.
static constexpr size_t places()
{
	size_t n = 0;

	for (size_t k = 0; k < CONSOLE_SHAPES; k++)
		n += text_length(shapes[k].text) - head_length(shapes[k].text) + 1;
	return n;
}

static constexpr int error_texts_sorted()
{
	for (size_t i = 0; i < ERROR_TEXTS; i++)
		if (text_length(error_texts[i]) == 0 || text_length(error_texts[i]) > 255 ||
		    (i > 0 && !text_before(error_texts[i - 1], error_texts[i])))
			return 0;
	return ERROR_TEXTS < 256;
}

static_assert(sizeof(shapes) / sizeof(shapes[0]) == CONSOLE_SHAPES, "one shape per line");
static_assert(shapes_are_well_formed(), "shapes: holes %s, %d, %E, an %E entered once");
static_assert(error_holes() == LINE_JUDGE_ERROR_HOLES, "one tracker per error hole");
static_assert(places() <= (size_t)LINE_JUDGE_WORDS * 64, "the judge holds every place");
static_assert(places() > (size_t)(LINE_JUDGE_WORDS - 1) * 64,
    "and no more words than it needs");
static_assert(error_texts_sorted(), "error texts: sorted, each once, short");

// Where each shape's places begin in LineJudge.at, and its error
// tracker, worked out once.
struct Layout {
	int base[CONSOLE_SHAPES];
	int head[CONSOLE_SHAPES];
	int length[CONSOLE_SHAPES];
	int tracker[CONSOLE_SHAPES];	// -1: no error hole
};

static constexpr Layout layout_of()
{
	Layout l = {};
	int base = 0, tracker = 0;

	for (int k = 0; k < CONSOLE_SHAPES; k++) {
		l.base[k] = base;
		l.head[k] = (int)head_length(shapes[k].text);
		l.length[k] = (int)text_length(shapes[k].text);
		base += l.length[k] - l.head[k] + 1;
		l.tracker[k] = -1;
		for (int i = 0; i < l.length[k]; i++)
			if (shapes[k].text[i] == '%' && shapes[k].text[i + 1] == 'E')
				l.tracker[k] = tracker++;
	}
	return l;
}

static constexpr Layout layout = layout_of();

static int bit(const uint64_t *set, int i)
{
	return (int)((set[i / 64] >> (i % 64)) & 1);
}

static void set_bit(uint64_t *set, int i)
{
	set[i / 64] |= (uint64_t)1 << (i % 64);
}

static int is_digit(char c)
{
	return c >= '0' && c <= '9';
}

// The error texts from lo to below hi all begin with the same off bytes;
// those whose next byte is c.
static int narrow_errors(unsigned char *lo, unsigned char *hi, unsigned char off, char c)
{
	int a = *lo, b = *hi;

	// No text holds a NUL: one would match the end of a text, and the
	// next byte looked at would lie past it.
	if (c == '\0')
		return 0;

	while (a < b && error_texts[a][off] != c)
		a++;
	b = a;
	while (b < *hi && error_texts[b][off] == c)
		b++;
	*lo = (unsigned char)a;
	*hi = (unsigned char)b;
	return a < b;
}

// A number's digits, one at least taken: place p is the d of its %d.
static int in_digits(const char *t, int p)
{
	return p > 0 && t[p - 1] == '%' && t[p] == 'd';
}

// Enters place p of shape k, and the places it may pass on to at once:
// past a hole that may hold nothing more.
static void enter(struct LineJudge *j, int k, int p)
{
	const char *t = shapes[k].text;

	for (;;) {
		set_bit(j->at, layout.base[k] + p - layout.head[k]);
		if (p == layout.length[k])
			return;
		if (in_digits(t, p)) {
			p++;		// a number may end after any digit
			continue;
		}
		if (t[p] != '%' || t[p + 1] == 'd')
			return;
		if (t[p + 1] == 'E') {
			int e = layout.tracker[k];

			j->error_lo[e] = 0;
			j->error_hi[e] = (unsigned char)ERROR_TEXTS;
			j->error_off[e] = 0;
			return;
		}
		p += 2;			// %s may hold nothing
	}
}

// Shape k's places after byte c, from those before it.
static void step_shape(const struct LineJudge *was, struct LineJudge *j, int k, char c)
{
	const char *t = shapes[k].text;
	int head = layout.head[k], base = layout.base[k];

	for (int p = head; p < layout.length[k]; p++) {
		if (!bit(was->at, base + p - head))
			continue;
		if (in_digits(t, p)) {
			if (is_digit(c))
				enter(j, k, p);
		} else if (t[p] != '%') {
			if (t[p] == c)
				enter(j, k, p + 1);
		} else if (t[p + 1] == 's') {
			enter(j, k, p);
		} else if (t[p + 1] == 'd') {
			if (is_digit(c))
				enter(j, k, p + 1);
		} else {
			int e = layout.tracker[k];
			unsigned char lo = was->error_lo[e], hi = was->error_hi[e];
			unsigned char off = was->error_off[e];

			if (!narrow_errors(&lo, &hi, off, c))
				continue;
			set_bit(j->at, base + p - head);
			j->error_lo[e] = lo;
			j->error_hi[e] = hi;
			j->error_off[e] = (unsigned char)(off + 1);
			// the shortest text of those left sorts first
			if (error_texts[lo][off + 1] == '\0')
				enter(j, k, p + 2);
		}
	}
}

void line_judge_start(struct LineJudge *j)
{
	memset(j, 0, sizeof(*j));
	for (int k = 0; k < CONSOLE_SHAPES; k++)
		set_bit(j->head, k);
	j->before_cr[0] = j->before_cr[1] = -1;
}

void line_judge_byte(struct LineJudge *j, char c)
{
	struct LineJudge was = *j;

	j->before_cr[0] = c == '\r' ? line_judge_end(&was, 0) : -1;
	j->before_cr[1] = c == '\r' ? line_judge_end(&was, 1) : -1;
	memset(j->at, 0, sizeof(j->at));
	for (int k = 0; k < CONSOLE_SHAPES; k++) {
		if (bit(was.head, k)) {
			// its head, byte for byte from the line's start
			if (shapes[k].text[was.count] != c)
				j->head[k / 64] &= ~((uint64_t)1 << (k % 64));
			else if (was.count + 1 == layout.head[k]) {
				j->head[k / 64] &= ~((uint64_t)1 << (k % 64));
				enter(j, k, layout.head[k]);
			}
			continue;
		}
		step_shape(&was, j, k, c);
	}
	if (j->count < INT_MAX)
		j->count++;
}

int line_judge_open(const struct LineJudge *j)
{
	uint64_t any = 0;

	for (int i = 0; i < LINE_JUDGE_SHAPE_WORDS; i++)
		any |= j->head[i];
	for (int i = 0; i < LINE_JUDGE_WORDS; i++)
		any |= j->at[i];
	return any != 0 || j->before_cr[0] != -1;
}

// A shape whose text ends in %s: any line that begins so is whole.
static int ends_free(int k)
{
	int n = layout.length[k];

	return n >= 2 && shapes[k].text[n - 2] == '%' && shapes[k].text[n - 1] == 's';
}

int line_judge_end(const struct LineJudge *j, int last)
{
	for (int k = 0; k < CONSOLE_SHAPES; k++) {
		int whole = bit(j->at, layout.base[k] + layout.length[k] - layout.head[k]);

		if (whole && !(last && ends_free(k)))
			return k;
	}
	return j->before_cr[last != 0];
}

enum OwnWords console_shape_kind(int shape)
{
	return shapes[shape].kind;
}

const char *console_shape_text(int shape)
{
	return shapes[shape].text;
}

int console_shape_releases(int shape)
{
	return shapes[shape].releases;
}

int console_complaint_kind(const char *line, int count)
{
	struct LineJudge j;
	int shape;

	line_judge_start(&j);
	for (int i = 0; i < count && line_judge_open(&j); i++)
		line_judge_byte(&j, line[i]);
	shape = line_judge_end(&j, 1);
	if (shape == -1)
		return -1;
	switch (shapes[shape].kind) {
	case OWN_NOT_CONNECTED:
		return CONSOLE_NOT_CONNECTED;
	case OWN_NO_COMMAND:
		return CONSOLE_NO_COMMAND;
	case OWN_WARNING:
	case OWN_COMPLAINT:
		break;
	}
	return -1;
}

void console_scan_init(struct ConsoleScan *scan)
{
	line_judge_start(&scan->judge);
	scan->len = 0;
	scan->answered = 0;
	scan->complained = -1;
	scan->held = -1;
	scan->line_ended = 0;
}

int console_scan_judged(const struct ConsoleScan *scan)
{
	return scan->answered || scan->complained != -1;
}

// The line just ended is the console's own shape: a warning passes, and
// the next line begins; a complaint is the answer.
static void own_line(struct ConsoleScan *scan, int shape)
{
	scan->held = -1;
	if (shapes[shape].kind != OWN_WARNING) {
		scan->complained = shapes[shape].kind;
		scan->line_ended = 1;
		return;
	}
	line_judge_start(&scan->judge);
	scan->len = 0;
}

void console_scan_byte(struct ConsoleScan *scan, char c)
{
	if (console_scan_judged(scan)) {
		// The answer's first line, as far as line holds it, for its judges.
		if (c == '\n')
			scan->line_ended = 1;
		else if (!scan->line_ended && scan->len < CONSOLE_WARNING_START_MAX)
			scan->line[scan->len++] = c;
		return;
	}
	// More output: the line held was the console's own.
	if (scan->held != -1) {
		own_line(scan, scan->held);
		if (console_scan_judged(scan))
			return;
	}
	if (c == '\n') {
		int shape = line_judge_end(&scan->judge, 0);

		if (shape == -1) {
			scan->answered = 1;
			scan->line_ended = 1;
		} else if (line_judge_end(&scan->judge, 1) == -1) {
			scan->held = shape;
		} else {
			own_line(scan, shape);
		}
		return;
	}
	if (scan->len < CONSOLE_WARNING_START_MAX)
		scan->line[scan->len++] = c;
	line_judge_byte(&scan->judge, c);
	if (!line_judge_open(&scan->judge))
		scan->answered = 1;
}

void console_scan_end(struct ConsoleScan *scan)
{
	int shape;

	if (console_scan_judged(scan))
		return;
	// The console's last line is the answer, unless it is its own whole.
	if (scan->held != -1) {
		scan->held = -1;
		scan->answered = 1;
		return;
	}
	if (scan->judge.count == 0)
		return;
	shape = line_judge_end(&scan->judge, 1);
	if (shape == -1)
		scan->answered = 1;
	else if (shapes[shape].kind != OWN_WARNING)
		scan->complained = shapes[shape].kind;
}
