# SPDX-License-Identifier: GPL-3.0-or-later
# Every source file carries the licence's SPDX line near its top, so a file
# copied out of the tree still says under which terms it may be used.
file(GLOB_RECURSE sources RELATIVE ${SOURCE_DIR} LIST_DIRECTORIES false
  ${SOURCE_DIR}/*.cpp ${SOURCE_DIR}/*.h ${SOURCE_DIR}/*.svg ${SOURCE_DIR}/*.sh
  ${SOURCE_DIR}/*CMakeLists.txt ${SOURCE_DIR}/*.cmake ${SOURCE_DIR}/*.in ${SOURCE_DIR}/*.desktop)
set(missing "")
set(checked 0)
foreach(f IN LISTS sources)
  if(f MATCHES "^(build|\\.git|\\.cache)")
    continue()
  endif()
  file(STRINGS ${SOURCE_DIR}/${f} head LIMIT_COUNT 5)
  math(EXPR checked "${checked} + 1")
  if(NOT head MATCHES "SPDX-License-Identifier: GPL-3\\.0-or-later")
    list(APPEND missing ${f})
  endif()
endforeach()
if(checked EQUAL 0)
  message(FATAL_ERROR "no source file found under ${SOURCE_DIR}")
endif()
if(missing)
  list(JOIN missing "\n  " text)
  message(FATAL_ERROR "no SPDX licence line in:\n  ${text}")
endif()
message(STATUS "${checked} source files carry the licence line")
