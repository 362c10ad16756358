# Cross toolchain for Debian's arm64 (aarch64-linux-gnu, g++ 12), as
# installed by tools/setup-cross arm64.
set(TARV_CROSS_ARCH arm64)
set(TARV_CROSS_TRIPLET aarch64-linux-gnu)
set(TARV_CROSS_PROCESSOR aarch64)
set(TARV_CROSS_QEMU qemu-aarch64)
set(TARV_CROSS_LOADER /lib/ld-linux-aarch64.so.1)
include("${CMAKE_CURRENT_LIST_DIR}/cross-debian.cmake")
