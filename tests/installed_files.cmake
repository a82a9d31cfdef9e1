# SPDX-License-Identifier: GPL-3.0-or-later
# Installs the game into a scratch prefix and checks what a packager ships:
# the program, its data, the licence, and desktop metadata that validates.
#   cmake -DBUILD=... -DPREFIX=... -DAPP_ID=... -DAPPSTREAMCLI=... -DDESKTOP_FILE_VALIDATE=...
#         -P installed_files.cmake
file(REMOVE_RECURSE ${PREFIX})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD} --prefix ${PREFIX}
                RESULT_VARIABLE rc OUTPUT_QUIET)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "cmake --install failed: ${rc}")
endif()

set(metainfo ${PREFIX}/share/metainfo/${APP_ID}.metainfo.xml)
set(desktop ${PREFIX}/share/applications/${APP_ID}.desktop)
foreach(f bin/perna-sugoroku share/perna-sugoroku/dat/back1 share/doc/perna-sugoroku/LICENSE
          share/doc/perna-sugoroku/README.md share/doc/perna-sugoroku/CHANGELOG.md
          share/icons/hicolor/scalable/apps/${APP_ID}.svg
          share/locale/en/LC_MESSAGES/perna-sugoroku.mo)
  if(NOT EXISTS ${PREFIX}/${f})
    message(FATAL_ERROR "not installed: ${f}")
  endif()
endforeach()
file(GLOB saves ${PREFIX}/share/perna-sugoroku/dat/DATA*)
if(saves)
  message(FATAL_ERROR "saves from the build tree were installed: ${saves}")
endif()

# --strict fails on anything above a pedantic hint.
execute_process(COMMAND ${APPSTREAMCLI} validate --no-net --strict ${metainfo} RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "appstreamcli validate failed on ${metainfo}")
endif()
execute_process(COMMAND ${DESKTOP_FILE_VALIDATE} ${desktop} RESULT_VARIABLE rc
                OUTPUT_VARIABLE out ERROR_VARIABLE out)
if(NOT rc EQUAL 0 OR out)
  message(FATAL_ERROR "desktop-file-validate on ${desktop}: ${out}")
endif()
file(STRINGS ${desktop} icon REGEX "^Icon=")
if(NOT icon STREQUAL "Icon=${APP_ID}")
  message(FATAL_ERROR "the desktop entry's ${icon} is not the installed icon ${APP_ID}")
endif()

# The installed program runs from its new place.
execute_process(COMMAND ${PREFIX}/bin/perna-sugoroku --version RESULT_VARIABLE rc
                OUTPUT_VARIABLE out)
if(NOT rc EQUAL 0 OR NOT out MATCHES "^perna-sugoroku [0-9]+\\.[0-9]+\\.[0-9]+")
  message(FATAL_ERROR "installed perna-sugoroku --version: ${rc} ${out}")
endif()
file(REMOVE_RECURSE ${PREFIX})
