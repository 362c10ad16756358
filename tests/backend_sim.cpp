// The end-to-end suite of the everyday tests runs against the simulator.
#include "world.h"

const std::vector<Backend> &test_backends()
{
	static const std::vector<Backend> backends = { BACKEND_SIM };

	return backends;
}
