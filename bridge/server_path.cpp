// The one server path the program runs; the build may substitute it for tests.
#include "cli_launch.h"

#ifndef TARV_SERVER_PATH
#define TARV_SERVER_PATH "/usr/sbin/asterisk"
#endif

const char tarv_server_path[] = TARV_SERVER_PATH;
