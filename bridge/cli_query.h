// Reading a query's reply: the first line of the output that is not the
// console's own words.
#ifndef TARV_BRIDGE_CLI_QUERY_H
#define TARV_BRIDGE_CLI_QUERY_H

#include "reply.h"

// Reads the reply to a query from fd into reply, passing over the
// console's own warnings, each told on standard error once in a run, and
// again only when its text changes. QUERY_ANSWERED, QUERY_WAIT_FAILED
// (errno says why) or QUERY_NO_REPLY; nothing else is told.
enum QueryResult read_query_reply(int fd, struct QueryReply *reply);

#endif
