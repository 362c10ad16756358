// The start and the end of a run, as the menu sees them.
#include "bridge.h"

#include "cli_launch.h"
#include "cut_console.h"
#include "sys_message.h"

#include <stdlib.h>

int bridge_start(void)
{
	if (claim_standard_fds() == -1) {
		sys_message("Error: cannot open /dev/null");
		return -1;
	}
	if (screen_init() == -1) {
		sys_message("Error: cannot catch SIGPIPE and SIGXFSZ");
		return -1;
	}
	if (install_child_reaper() == -1) {
		sys_message("Error: cannot install the child handler");
		return -1;
	}
	prepare_children();
	return 0;
}

void bridge_end(int status)
{
	// relay_to_driver lets every cut console go before it returns, so
	// none is held when the screen's writer ends a run; this end still
	// waits for one, for a caller of the relay beneath it.
	cut_console_at_end();
	exit(status);
}
