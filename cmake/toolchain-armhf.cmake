# Cross toolchain for Debian's armhf (arm-linux-gnueabihf, g++ 12), as
# installed by tools/setup-cross armhf.
set(TARV_CROSS_ARCH armhf)
set(TARV_CROSS_TRIPLET arm-linux-gnueabihf)
set(TARV_CROSS_PROCESSOR arm)
set(TARV_CROSS_QEMU qemu-arm)
set(TARV_CROSS_LOADER /lib/ld-linux-armhf.so.3)
include("${CMAKE_CURRENT_LIST_DIR}/cross-debian.cmake")
# GCC notes on armhf that a parameter's passing changed in GCC 7.1; nothing
# here is linked with code that old.
set(CMAKE_CXX_FLAGS_INIT -Wno-psabi)
