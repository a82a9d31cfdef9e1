# SPDX-License-Identifier: GPL-3.0-or-later
# The texts extracted afresh from the sources are the checked-in
# po/perna-sugoroku.pot, and po/en.po translates every one of them (msgcmp:
# none missing, empty or fuzzy).
# -DXGETTEXT= -DMSGCMP= -DSOURCE_DIR= -DDIRS= -DARGS= -DWORK_DIR=
file(MAKE_DIRECTORY ${WORK_DIR})
set(_fresh ${WORK_DIR}/perna-sugoroku.pot)
execute_process(
  COMMAND ${CMAKE_COMMAND} -DXGETTEXT=${XGETTEXT} -DSOURCE_DIR=${SOURCE_DIR} "-DDIRS=${DIRS}"
          "-DARGS=${ARGS}" -DOUTPUT=${_fresh} -P ${SOURCE_DIR}/po/extract.cmake
  RESULT_VARIABLE _result
  ERROR_VARIABLE _warnings)
if(NOT _result EQUAL 0)
  message(FATAL_ERROR "extracting the texts failed:\n${_warnings}")
endif()
file(READ ${_fresh} _now)
file(READ ${SOURCE_DIR}/po/perna-sugoroku.pot _checked_in)
if(NOT _now STREQUAL _checked_in)
  message(FATAL_ERROR "po/perna-sugoroku.pot is not what the sources give now "
                      "(cmake --build build --target pot writes it afresh): compare ${_fresh}")
endif()
execute_process(
  COMMAND ${MSGCMP} ${SOURCE_DIR}/po/en.po ${_fresh}
  RESULT_VARIABLE _result
  OUTPUT_VARIABLE _out
  ERROR_VARIABLE _out)
if(NOT _result EQUAL 0)
  message(FATAL_ERROR "po/en.po does not translate every text:\n${_out}")
endif()
