# SPDX-License-Identifier: GPL-3.0-or-later
# perna-sugoroku's command line, before any window: a record it cannot play
# (a clear error naming the line or the file, exit 1), a file that is no
# record at all (refused at once, never waited on), and a mistake on the
# command line (exit 2 with the usage).
#   cmake -DGAME=... -DWORK=... -P replay_cli.cmake
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
file(WRITE ${WORK}/wrong_version.txt "perna-record 9\nseed 1\n")
execute_process(COMMAND mkfifo ${WORK}/fifo RESULT_VARIABLE _rc)
if(NOT _rc EQUAL 0)
  message(FATAL_ERROR "mkfifo: ${_rc}")
endif()
set(ENV{QT_QPA_PLATFORM} offscreen)
# In Japanese, whatever the desktop's language.
set(ENV{LANGUAGE} ja)
# status|expected on standard error|arguments (separated by !)
foreach(_case "1|line 1: a record of format version 9|--replay!${WORK}/wrong_version.txt"
              "1|cannot open the record|--replay!${WORK}/missing.txt"
              "1|is a FIFO, not a record file|--replay!${WORK}/fifo"
              "1|is a device, not a record file|--replay!/dev/zero"
              "1|is a directory, not a record file|--replay!${WORK}"
              "2|--replay needs a file name|--replay!"
              "2|unknown option \"--bogus\"|--bogus"
              "2|--fast is the pace of a replay|--fast"
              "2|--seed needs a value|--seed"
              "2|--seed takes a whole number from 0 to 18446744073709551615, not \"-1\"|--seed!-1"
              "2|--seed takes a whole number|--seed!7!--seed!x"
              "2|unknown option \"--bogus=3\"|-platform!offscreen!--reverse!--bogus=3"
              "2|--join and --code go together|--join!127.0.0.1"
              "1|line 1: a record of format version 9|--host!5000!--replay!${WORK}/wrong_version.txt"
              "2|one at a time|--join!127.0.0.1!--code!ABC234!--replay!${WORK}/wrong_version.txt")
  string(REPLACE "|" ";" _parts "${_case}")
  list(GET _parts 0 _status)
  list(GET _parts 1 _expected)
  list(GET _parts 2 _args)
  string(REPLACE "!" ";" _args "${_args}")
  # A trailing empty argument survives only as an explicit "".
  if(_args MATCHES ";$")
    execute_process(COMMAND ${GAME} ${_args} "" RESULT_VARIABLE _rc ERROR_VARIABLE _err
                    TIMEOUT 30)
  else()
    execute_process(COMMAND ${GAME} ${_args} RESULT_VARIABLE _rc ERROR_VARIABLE _err TIMEOUT 30)
  endif()
  if(NOT "${_rc}" STREQUAL "${_status}")
    message(FATAL_ERROR "${_args}: exit ${_rc}, expected ${_status}: ${_err}")
  endif()
  string(FIND "${_err}" "${_expected}" _at)
  if(_at LESS 0)
    message(FATAL_ERROR "${_args}: said \"${_err}\", expected \"${_expected}\"")
  endif()
  if(_status EQUAL 2 AND NOT _err MATCHES "usage: perna-sugoroku")
    message(FATAL_ERROR "${_args}: no usage after the mistake: ${_err}")
  endif()
endforeach()
