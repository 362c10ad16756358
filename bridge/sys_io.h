// The low-level descriptor calls every unit of the bridge shares: one close
// that keeps errno, one read with one retry rule, and the one whole write.
#ifndef TARV_BRIDGE_SYS_IO_H
#define TARV_BRIDGE_SYS_IO_H

#include <stddef.h>
#include <sys/uio.h>

// Closes fd, when not -1, and leaves errno as it was: a cleanup on the way
// to a failure's message never changes the error being told.
void close_keep_errno(int fd);

enum { READ_AGAIN = -2 };

// One read() of at most size bytes from fd: the count read, 0 at the end of
// its output, -1 on a failure (errno says why), or READ_AGAIN when nothing
// came yet (EINTR, EAGAIN): the caller waits for it again.
long read_some(int fd, char *buf, size_t size);

// Writes every byte of the count parts to fd, however the system splits the
// writes: a descriptor that cannot take them yet (EAGAIN) is waited for with
// poll(), its flags left as found. 0, or -1 with errno for another failure.
int write_whole(int fd, struct iovec *iov, int count);

#endif
