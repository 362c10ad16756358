// The Asterisk tier runs the same end-to-end suite against the real server.
#include "../world.h"

const std::vector<Backend> &test_backends()
{
	static const std::vector<Backend> backends = { BACKEND_ASTERISK };

	return backends;
}
