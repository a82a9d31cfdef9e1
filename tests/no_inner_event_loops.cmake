# SPDX-License-Identifier: GPL-3.0-or-later
# The game's waits suspend its steps and Qt's own event loop runs on: nothing
# the program runs during a game starts an event loop of its own. The
# screenshot tools (view/shots, app/shots.cpp) may.
file(GLOB_RECURSE sources RELATIVE ${SOURCE_DIR}
  ${SOURCE_DIR}/app/*.cpp ${SOURCE_DIR}/app/*.h
  ${SOURCE_DIR}/view/*.cpp ${SOURCE_DIR}/view/*.h
  ${SOURCE_DIR}/screens/*.cpp ${SOURCE_DIR}/screens/*.h)
set(found "")
foreach(f IN LISTS sources)
  if(f MATCHES "^view/shots/" OR f STREQUAL "app/shots.cpp")
    continue()
  endif()
  file(STRINGS ${SOURCE_DIR}/${f} lines REGEX "QEventLoop|processEvents|[.>]exec\\(")
  foreach(line IN LISTS lines)
    # QApplication::exec() in main() is the one loop of the program.
    if(line MATCHES "QApplication::exec\\(\\)")
      continue()
    endif()
    string(APPEND found "${f}: ${line}\n")
  endforeach()
endforeach()
if(found)
  message(FATAL_ERROR "an event loop of its own:\n${found}")
endif()
