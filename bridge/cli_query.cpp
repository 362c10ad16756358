// A query's reply: the console's own warnings passed over and each told
// once, and the answer's line finished.
#include "cli_query.h"

#include "cli_reply.h"
#include "console_words.h"
#include "escape.h"
#include "screen.h"

#include <string.h>

// The console's own lines passed over before a reply; the next is taken
// for the reply, whatever it is: the console's output always ends.
enum { OWN_LINES_MAX = 64 };

// The last shown text of each shape of the console's own words: each is
// told once in a run, and again only when its text changes.
static char warned[CONSOLE_SHAPES][EXCERPT_BUF_SIZE];

static void pass_warning_on(int shape, const char *line, int count)
{
	char excerpt[EXCERPT_BUF_SIZE];

	excerpt_reply(line, count, excerpt);
	if (strcmp(excerpt, warned[shape]) == 0)
		return;
	memcpy(warned[shape], excerpt, sizeof(excerpt));
	screen_error("Asterisk warned: \"%s\"\n", excerpt);
}

// One line of a console's output: its first REPLY_MAX bytes, how it
// ended, and the judge of every byte of it.
struct OutputLine {
	char text[REPLY_BUF_SIZE];
	int count;
	enum LineEnd end;
	char past;		// with LINE_END_CUT, the byte after the first REPLY_MAX
	int last;		// the output ended with this line
	struct LineJudge judge;
};

// Reads the next line whole, however long; -1 when a wait failed.
static int read_line(int fd, struct OutputLine *line)
{
	char c;
	int r;

	line->past = '\0';
	line->count = read_reply_line_ended(fd, line->text, &line->end, &line->past);
	if (line->count == -1)
		return -1;
	line_judge_start(&line->judge);
	for (int i = 0; i < line->count; i++)
		line_judge_byte(&line->judge, line->text[i]);
	line->last = line->end == LINE_END_OUTPUT;
	if (line->end != LINE_END_CUT)
		return 0;
	// The rest of a long line is part of it.
	for (c = line->past, r = 1; r == 1 && c != '\n'; r = read_output_byte(fd, &c))
		line_judge_byte(&line->judge, c);
	line->last = r != 1;
	return r == -1 ? -1 : 0;
}

// True when the line is no line at all: the output ended before it began.
static int no_line(const struct OutputLine *line)
{
	return line->count == 0 && line->end == LINE_END_OUTPUT;
}

// Finishes the answer's line: how much of the answer it holds, and a CR
// before its line feed taken off, as part of the line end. A CR LF that
// came just past REPLY_MAX was the line end; a CR of the line's own before
// it stays.
static void finish_reply(const struct OutputLine *line, struct QueryReply *reply)
{
	memcpy(reply->line, line->text, (size_t)line->count + 1);
	reply->count = line->count;
	reply->cut = REPLY_WHOLE;
	if (line->end == LINE_END_CUT)
		reply->cut = line->past == ',' ? REPLY_CUT_AFTER_FIELD : REPLY_CUT_IN_FIELD;
	else if (line->end != LINE_END_CR_LF && reply->count > 0 &&
	    reply->line[reply->count - 1] == '\r')
		reply->line[--reply->count] = '\0';
}

enum QueryResult read_query_reply(int fd, struct QueryReply *reply)
{
	struct OutputLine lines[2];
	struct OutputLine *line = &lines[0], *next = &lines[1];

	if (read_line(fd, line) == -1)
		return QUERY_WAIT_FAILED;
	for (int own = 0; !no_line(line); own++) {
		// Own words even as the console's last line, or the driver's.
		int shape = line_judge_end(&line->judge, 1);

		// A line whose own words end in free text is the console's only
		// when more output follows: its last line is the server's answer.
		if (shape == -1 && !line->last &&
		    line_judge_end(&line->judge, 0) != -1) {
			if (read_line(fd, next) == -1)
				return QUERY_WAIT_FAILED;
			if (!no_line(next))
				shape = line_judge_end(&line->judge, 0);
		} else if (shape != -1 && console_shape_kind(shape) == OWN_WARNING &&
		    read_line(fd, next) == -1) {
			return QUERY_WAIT_FAILED;
		}
		if (shape == -1 || console_shape_kind(shape) != OWN_WARNING ||
		    own == OWN_LINES_MAX) {
			finish_reply(line, reply);
			return reply->count > 0 ? QUERY_ANSWERED : QUERY_NO_REPLY;
		}
		pass_warning_on(shape, line->text, line->count);
		struct OutputLine *was = line;
		line = next;
		next = was;
	}
	// Nothing, or nothing but the console's own warnings: it never got
	// through.
	reply->line[0] = '\0';
	reply->count = 0;
	reply->cut = REPLY_WHOLE;
	return QUERY_NO_REPLY;
}
