// A query's reply line, as the bridge reads it and the menu uses it.
#ifndef TARV_BRIDGE_REPLY_H
#define TARV_BRIDGE_REPLY_H

enum {
	REPLY_MAX = 255,		// characters of one reply line
	REPLY_BUF_SIZE = REPLY_MAX + 1
};

// How much of its answer a reply line holds. Replies are fields with a
// comma between two: one cut at REPLY_MAX ends inside a field, or just
// before a comma, every field in it whole.
enum ReplyCut {
	REPLY_WHOLE,		// the line ended within REPLY_MAX
	REPLY_CUT_IN_FIELD,	// it went on, its last field perhaps cut
	REPLY_CUT_AFTER_FIELD	// it went on with a comma: its last field is whole
};

// A query's reply line, finished: a CR before its line feed belongs to the
// line end and is not in it.
struct QueryReply {
	char line[REPLY_BUF_SIZE];
	int count;		// characters in line; 1 to REPLY_MAX when answered
	enum ReplyCut cut;
};

// What became of a query; each but QUERY_ANSWERED is told on standard error.
enum QueryResult {
	QUERY_ANSWERED,		// reply holds its line
	QUERY_NOT_STARTED,	// the command could not start
	QUERY_WAIT_FAILED,	// waiting for its output, or reading it, failed
	QUERY_NO_REPLY		// the console gave no line, an empty one, or only
				// its own words
};

#endif
