// The cheapest command there is: one reply line, then the end. It stands in
// for the server where only the launcher's own cost is under test.
#include <unistd.h>

int main()
{
	static const char line[] = "1,0,0\n";

	return write(STDOUT_FILENO, line, sizeof(line) - 1) == sizeof(line) - 1 ? 0 : 1;
}
