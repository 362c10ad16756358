// The everyday test programs run against the simulator alone, and hold no
// real server.
#include "world.h"

const std::vector<Backend> &test_backends()
{
	static const std::vector<Backend> backends = { BACKEND_SIM };

	return backends;
}

const RealServer *const real_server = nullptr;
