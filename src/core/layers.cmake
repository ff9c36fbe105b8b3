# The core's layers: which folders each folder's files may include. Run before the core
# compiles, so an include against the grain stops the build with the file and the line.
# Usage: cmake -DCORE=<src/core> -P layers.cmake
#
# Strict below the owners: app uses nothing above it, link only app, device only link and app
# (and the window its doors are still members of).
# Above them each folder keeps, for now, only the edges it has (they go as the doors move up
# into window/); a new edge against the grain is refused like any other.
cmake_minimum_required(VERSION 3.20)
set(allowed_app app)
set(allowed_link app link)
# device still reaches the window's members through its doors (14 includes).
set(allowed_device app link device window)
set(allowed_catalogue app link device catalogue fs6 ui commands window)
set(allowed_fs6 app link device catalogue fs6 ui factory commands window)
set(allowed_files app link device catalogue fs6 files factory commands window)
set(allowed_ui app link device catalogue fs6 files ui factory commands window)
set(allowed_factory app link device catalogue fs6 files ui factory commands window)
set(allowed_commands app link device catalogue fs6 files factory commands window)
set(allowed_download app link device catalogue files download window)
set(allowed_bmw app link device catalogue fs6 files bmw window)
set(allowed_station app link device catalogue fs6 files ui station window)
set(allowed_window app link device catalogue fs6 files ui factory commands download bmw station
    window)

if(NOT CORE)
  message(FATAL_ERROR "layers.cmake: CORE (the core's source folder) not given")
endif()
file(GLOB_RECURSE sources RELATIVE ${CORE} ${CORE}/*.h ${CORE}/*.cpp)
set(faults 0)
foreach(rel ${sources})
  if(NOT rel MATCHES "^([a-z0-9_]+)/")
    continue()
  endif()
  set(folder ${CMAKE_MATCH_1})
  if(NOT DEFINED allowed_${folder})
    message(SEND_ERROR "${rel}: the folder ${folder}/ has no place in the layers (layers.cmake)")
    math(EXPR faults "${faults} + 1")
    continue()
  endif()
  file(STRINGS ${CORE}/${rel} includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"core/")
  foreach(line ${includes})
    if(line MATCHES "\"core/([a-z0-9_]+)/")
      set(to ${CMAKE_MATCH_1})
      if(NOT to IN_LIST allowed_${folder})
        message(SEND_ERROR "${rel}: includes core/${to}/, which ${folder}/ may not use")
        math(EXPR faults "${faults} + 1")
      endif()
    endif()
  endforeach()
endforeach()
if(faults GREATER 0)
  message(FATAL_ERROR "${faults} include(s) against the core's layers")
endif()
