// The program's exit statuses, one name for each reason the run ends. The
// shell sees two values: 0, the run is over; 255, it could not go on.
#ifndef TARV_BRIDGE_EXIT_STATUS_H
#define TARV_BRIDGE_EXIT_STATUS_H

enum ExitStatus {
	// The operator left: item 0, or end of input at the menu prompt.
	EXIT_LEFT = 0,
	// The program could not go on; the names after it say what failed.
	EXIT_FAILED = 255,
	// A query, the display of the active device at the top of the menu,
	// or the command of item 2, 4, 9, P or W, could not be run, its wait
	// failed, or its answer could not be used.
	EXIT_DRIVER_FAILED = EXIT_FAILED,
	EXIT_INPUT_FAILED = EXIT_FAILED,	// a read of standard input failed
	EXIT_SCREEN_FAILED = EXIT_FAILED,	// writing standard output failed
	// Setting up: the standard descriptors, the signals or the child handler.
	EXIT_START_FAILED = EXIT_FAILED
};

#endif
