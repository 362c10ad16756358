# Whether the tests run here under user-mode emulation: a cross build whose
# foreign programs the kernel hands to qemu-user through binfmt_misc, or a
# build that itself runs emulated, as in a foreign Debian tree. The tests
# find it out for themselves at run time (tests/support/timing.h); here it only
# stretches ctest's limits to match.
option(TARV_EMULATED "Run the cross-built tests here under qemu-user" OFF)
# How much longer every time bound is under emulation.
set(TARV_EMULATED_SCALE 10)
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
  set(TARV_TIME_SCALE ${TARV_EMULATED_SCALE})
  message(STATUS "Tests run under ${TARV_CROSS_QEMU}, time limits ×${TARV_TIME_SCALE}")
else()
  # The same fact the tests check: the kernel names another program than
  # the shell for a shell that an emulator runs.
  execute_process(COMMAND /bin/sh -c "readlink /proc/$$/exe; readlink -f /bin/sh"
    OUTPUT_VARIABLE tarv_probe OUTPUT_STRIP_TRAILING_WHITESPACE
    RESULT_VARIABLE tarv_probe_status)
  string(REPLACE "\n" ";" tarv_probe "${tarv_probe}")
  list(LENGTH tarv_probe tarv_probe_lines)
  if(tarv_probe_status EQUAL 0 AND tarv_probe_lines EQUAL 2)
    list(GET tarv_probe 0 tarv_kernel_exe)
    list(GET tarv_probe 1 tarv_shell)
    if(NOT tarv_kernel_exe STREQUAL tarv_shell)
      set(TARV_TIME_SCALE ${TARV_EMULATED_SCALE})
      get_filename_component(tarv_emulator "${tarv_kernel_exe}" NAME)
      message(STATUS "This build runs under ${tarv_emulator}, time limits ×${TARV_TIME_SCALE}")
    endif()
  endif()
endif()
