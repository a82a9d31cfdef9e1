# SPDX-License-Identifier: GPL-3.0-or-later
# Runs xgettext over the marked sources, in a fixed order, into OUTPUT.
# -DXGETTEXT= -DSOURCE_DIR= -DDIRS=a;b -DARGS=... -DOUTPUT=
set(_files)
foreach(_dir ${DIRS})
  file(GLOB_RECURSE _found RELATIVE ${SOURCE_DIR} ${SOURCE_DIR}/${_dir}/*.cpp ${SOURCE_DIR}/${_dir}/*.h)
  list(APPEND _files ${_found})
endforeach()
list(SORT _files)
execute_process(
  COMMAND ${XGETTEXT} ${ARGS} --output=${OUTPUT} ${_files}
  WORKING_DIRECTORY ${SOURCE_DIR}
  RESULT_VARIABLE _result)
if(NOT _result EQUAL 0)
  message(FATAL_ERROR "xgettext failed")
endif()
# The header names the texts' charset (--omit-header would leave only ASCII);
# without its date the file changes only when the texts do.
file(READ ${OUTPUT} _pot)
string(REGEX REPLACE "\"POT-Creation-Date: [^\n]*\n" "" _pot "${_pot}")
file(WRITE ${OUTPUT} "${_pot}")
