# The test module's compilation, one for the tier's server and one for each
# release's bare headers in the everyday build: C, with the definitions an
# Asterisk module is built with, against the headers in include_dir.
function(tarv_test_module target kind include_dir)
  add_library(${target} ${kind} ${PROJECT_SOURCE_DIR}/tests/asterisk/tarv_test_driver.c
    ${PROJECT_SOURCE_DIR}/sim/driver_model.c)
  target_include_directories(${target} SYSTEM PRIVATE ${include_dir})
  target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR}/sim)
  target_compile_definitions(${target} PRIVATE _GNU_SOURCE
    AST_MODULE="tarv_test_driver" AST_MODULE_SELF_SYM=__internal_tarv_test_driver_self)
  target_compile_options(${target} PRIVATE ${TARV_WARNINGS} -pthread)
endfunction()
