# SPDX-License-Identifier: GPL-3.0-or-later
# perna-sugoroku --replay with a record it cannot play: a clear error naming
# the line, a non-zero exit, and no window left waiting.
#   cmake -DGAME=... -DWORK=... -P replay_cli.cmake
file(MAKE_DIRECTORY ${WORK})
file(WRITE ${WORK}/wrong_version.txt "perna-record 9\nseed 1\n")
set(ENV{QT_QPA_PLATFORM} offscreen)
foreach(_case "${WORK}/wrong_version.txt|line 1: a record of format version 9"
              "${WORK}/missing.txt|cannot open the record")
  string(REPLACE "|" ";" _parts "${_case}")
  list(GET _parts 0 _file)
  list(GET _parts 1 _expected)
  execute_process(COMMAND ${GAME} --replay ${_file} RESULT_VARIABLE _rc ERROR_VARIABLE _err
                  TIMEOUT 30)
  if(_rc EQUAL 0 OR NOT _rc MATCHES "^[0-9]+$")
    message(FATAL_ERROR "--replay ${_file}: exit ${_rc}, expected a failure")
  endif()
  string(FIND "${_err}" "${_expected}" _at)
  if(_at LESS 0)
    message(FATAL_ERROR "--replay ${_file}: said \"${_err}\", expected \"${_expected}\"")
  endif()
endforeach()
