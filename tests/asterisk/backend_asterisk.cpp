// The Asterisk tier runs the same end-to-end suite against the real server.
#include "../support/world.h"

const std::vector<Backend> &test_backends()
{
	static const std::vector<Backend> backends = { BACKEND_ASTERISK };

	return backends;
}

static const RealServer asterisk = {
	asterisk_refused, asterisk_prepare, asterisk_boot, asterisk_halt,
	asterisk_release, asterisk_rx, asterisk_daemon_log,
	asterisk_hide_console_config, as_operator, asterisk_socket_path,
};

const RealServer *const real_server = &asterisk;
