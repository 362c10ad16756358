// Fuzzes the device list split and sort: at most 100 names, each a
// comma-free piece of the reply in the reply's buffer, the first pieces in
// reply order, and in byte order after the sort.
#include "fuzz_input.h"
#include "menu/judge.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
	char reply[256], original[256];
	const char *pieces[256];
	int npieces = 0;
	DeviceTable table;

	size_t len = strlen((fuzz_line(data, size, reply, sizeof(reply)), reply));
	memcpy(original, reply, sizeof(reply));
	// The pieces between commas, cut in the copy.
	for (char *p = original;; ) {
		char *comma = strchr(p, ',');
		pieces[npieces++] = p;
		if (comma == NULL)
			break;
		*comma = '\0';
		p = comma + 1;
	}

	int count = split_device_list(reply, &table);
	FUZZ_CHECK(count == table.count);
	FUZZ_CHECK(count == (npieces < DEVICE_TABLE_MAX ? npieces : DEVICE_TABLE_MAX));
	for (int i = 0; i < count; i++) {
		FUZZ_CHECK(table.names[i] >= reply && table.names[i] <= reply + len);
		FUZZ_CHECK(strchr(table.names[i], ',') == NULL);
		FUZZ_CHECK(strcmp(table.names[i], pieces[i]) == 0);
	}
	sort_device_table(&table);
	for (int i = 1; i < count; i++)
		FUZZ_CHECK(strcmp(table.names[i - 1], table.names[i]) <= 0);
	return 0;
}
