# Whether the tests run here under user-mode emulation: a cross build whose
# foreign programs the kernel hands to qemu-user through binfmt_misc. The
# tests learn it at compile time, since their harness clears the
# environment; TARV_TIME_SCALE stretches their time bounds to match.
option(TARV_EMULATED "Run the cross-built tests here under qemu-user" OFF)
set(TARV_TIME_SCALE 1)
if(TARV_EMULATED)
  if(NOT TARV_CROSS_ARCH)
    message(FATAL_ERROR "TARV_EMULATED needs a toolchain file from cmake/")
  endif()
  set(tarv_setup "sudo tools/setup-cross ${TARV_CROSS_ARCH}")
  set(tarv_entry /proc/sys/fs/binfmt_misc/${TARV_CROSS_QEMU})
  if(NOT EXISTS "${TARV_CROSS_LOADER}")
    message(FATAL_ERROR "${TARV_CROSS_LOADER} is missing, so the \
${TARV_CROSS_ARCH} programs cannot start here: run ${tarv_setup}")
  endif()
  set(tarv_state "")
  if(EXISTS "${tarv_entry}")
    file(STRINGS "${tarv_entry}" tarv_state LIMIT_COUNT 1)
  endif()
  if(NOT tarv_state STREQUAL "enabled")
    message(FATAL_ERROR "binfmt_misc does not run ${TARV_CROSS_ARCH} \
programs through ${TARV_CROSS_QEMU}: run ${tarv_setup}")
  endif()
  set(TARV_TIME_SCALE 10)
  message(STATUS "Tests run under ${TARV_CROSS_QEMU}, time bounds ×${TARV_TIME_SCALE}")
endif()
