# What both cross toolchain files share: Debian's cross compilers, and
# libraries and headers from the cross tree only, never the host's.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR ${TARV_CROSS_PROCESSOR})
set(CMAKE_C_COMPILER ${TARV_CROSS_TRIPLET}-gcc-12)
set(CMAKE_CXX_COMPILER ${TARV_CROSS_TRIPLET}-g++-12)
find_program(tarv_cross_cxx ${CMAKE_CXX_COMPILER})
if(NOT tarv_cross_cxx)
  message(FATAL_ERROR "${CMAKE_CXX_COMPILER} not found: run \
sudo tools/setup-cross ${TARV_CROSS_ARCH}")
endif()
set(CMAKE_FIND_ROOT_PATH /usr/${TARV_CROSS_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
