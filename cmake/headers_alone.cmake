# Every header of bridge/ and menu/ compiled by itself, included twice in a
# file of its own, with the warnings as errors: a header that stops
# including what it uses, or loses its guard, breaks the everyday build.
file(GLOB tarv_headers CONFIGURE_DEPENDS
  ${PROJECT_SOURCE_DIR}/bridge/*.h ${PROJECT_SOURCE_DIR}/menu/*.h)
set(tarv_header_units)
foreach(header IN LISTS tarv_headers)
  file(RELATIVE_PATH name ${PROJECT_SOURCE_DIR} ${header})
  string(MAKE_C_IDENTIFIER ${name} unit)
  set(unit ${PROJECT_BINARY_DIR}/headers_alone/${unit}.cpp)
  file(CONFIGURE OUTPUT ${unit} CONTENT "#include \"${name}\"\n#include \"${name}\"\n")
  list(APPEND tarv_header_units ${unit})
endforeach()
add_library(tarv_headers_alone OBJECT ${tarv_header_units})
target_include_directories(tarv_headers_alone PRIVATE ${PROJECT_SOURCE_DIR})
target_compile_options(tarv_headers_alone PRIVATE ${TARV_WARNINGS})
