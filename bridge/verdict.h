// What became of a relayed command: whether the driver heard it, as its
// console's output tells once the console has answered or ended.
#ifndef TARV_BRIDGE_VERDICT_H
#define TARV_BRIDGE_VERDICT_H

enum DriverHeard {
	DRIVER_HEARD,		// it answered
	DRIVER_SILENT,		// its console printed nothing past its own words
	DRIVER_COMPLAINED,	// its console complained: it never got through
	DRIVER_UNKNOWN		// its console had not answered yet: in doubt
};

// One relayed command's verdict. Consoles are numbered as they start, from
// 1; stamp is the number of the last one started when the verdict became
// known, so that a command heard at stamp s reached the server before
// every command numbered above s.
struct Relayed {
	long ticket;
	long stamp;
	enum DriverHeard heard;
};

#endif
