# SPDX-License-Identifier: GPL-3.0-or-later
# Every place that shows the version shows the project's.
#   cmake -DVERSION=x.y.z -DSIM=... -DGAME=... -DCHANGELOG=... [-DMETAINFO=...] -P version_agrees.cmake
set(_failed FALSE)
macro(expect what got)
  if(NOT "${got}" STREQUAL "${VERSION}")
    message(SEND_ERROR "${what} says \"${got}\", the project is ${VERSION}")
    set(_failed TRUE)
  endif()
endmacro()

foreach(_program SIM GAME)
  execute_process(COMMAND ${${_program}} --version OUTPUT_VARIABLE _out RESULT_VARIABLE _rc
                  OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(NOT _rc EQUAL 0)
    message(SEND_ERROR "${${_program}} --version exited with ${_rc}")
    set(_failed TRUE)
  endif()
  string(REGEX REPLACE "^[^ ]+ " "" _shown "${_out}")
  expect("${${_program}} --version" "${_shown}")
endforeach()

file(STRINGS ${CHANGELOG} _headings REGEX "^## \\[")
list(GET _headings 0 _latest)
string(REGEX REPLACE "^## \\[([^]]*)\\].*" "\\1" _latest "${_latest}")
expect("CHANGELOG.md's latest release" "${_latest}")

if(METAINFO)
  file(READ ${METAINFO} _xml)
  string(REGEX MATCH "<release version=\"([^\"]*)\"" _ "${_xml}")
  expect("the metainfo's latest release" "${CMAKE_MATCH_1}")
endif()

if(_failed)
  message(FATAL_ERROR "the version disagrees")
endif()
