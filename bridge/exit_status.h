// The program's two exit statuses.
#ifndef TARV_BRIDGE_EXIT_STATUS_H
#define TARV_BRIDGE_EXIT_STATUS_H

enum {
	EXIT_LEFT = 0,		// the operator left, or the terminal went away
	EXIT_DRIVER_FAILED = 255	// talking to the driver, or to the screen, failed
};

#endif
