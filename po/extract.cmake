# SPDX-License-Identifier: GPL-3.0-or-later
# Runs xgettext over the marked sources, in a fixed order, into OUTPUT. The
# creation date is left out, so the same sources give the same file.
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
# The header (kept: it says the texts are UTF-8) without the date and the
# template's placeholders.
file(READ ${OUTPUT} _pot)
string(REGEX REPLACE "^(#[^\n]*\n)+" "# The texts of ペルナ スゴロク to translate: `cmake --build build --target pot`.\n" _pot "${_pot}")
string(REGEX REPLACE "\"POT-Creation-Date: [^\n]*\n" "" _pot "${_pot}")
file(WRITE ${OUTPUT} "${_pot}")
