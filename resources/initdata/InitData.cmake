# Compiles the emulator initialisation data in this folder into the link
# library as a generated header (link/InitDataBlobs.h). Replacing a .bin
# file and rebuilding is enough to ship a lab's own data.
set(_initdata_dir ${CMAKE_CURRENT_LIST_DIR})
set(_initdata_gen ${CMAKE_BINARY_DIR}/generated/initdata)
set(_initdata_files
  AFirst set_a_first.bin
  AMonitor set_a_monitor.bin
  AThird set_a_third.bin
  BFirst set_b_first.bin
  BMonitor set_b_monitor.bin
  BThird set_b_third.bin)

set(_out "// Generated from resources/initdata by InitData.cmake; do not edit.\n#pragma once\n#include <cstdint>\n#include <span>\n\nnamespace wb51::initblob {\n")
list(LENGTH _initdata_files _n)
math(EXPR _last "${_n} - 1")
foreach(_i RANGE 0 ${_last} 2)
  math(EXPR _j "${_i} + 1")
  list(GET _initdata_files ${_i} _name)
  list(GET _initdata_files ${_j} _file)
  set(_path ${_initdata_dir}/${_file})
  set_property(DIRECTORY ${PROJECT_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${_path})
  file(READ ${_path} _hex HEX)
  string(LENGTH "${_hex}" _len)
  math(EXPR _bytes "${_len} / 2")
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," _arr "${_hex}")
  string(REGEX REPLACE "((0x..,){24})" "\\1\n  " _arr "${_arr}")
  string(APPEND _out "inline constexpr uint8_t k${_name}[${_bytes}] = {\n  ${_arr}};\n")
  string(APPEND _out "inline std::span<const uint8_t> ${_name}() { return {k${_name}, sizeof k${_name}}; }\n")
endforeach()
string(APPEND _out "}  // namespace wb51::initblob\n")
file(CONFIGURE OUTPUT ${_initdata_gen}/link/InitDataBlobs.h CONTENT "${_out}" @ONLY)
target_include_directories(engine_link PRIVATE ${_initdata_gen})
