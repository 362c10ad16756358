// The program's entry: it reads no options, environment or files.
#include "menu.h"

int main(void)
{
	run_main_menu();
}
