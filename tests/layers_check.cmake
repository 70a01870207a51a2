# Proves that the build keeps the layers apart, with the include settings the
# libraries really compile with:
#  - every header of the core compiles with the core's settings, and a file
#    there that includes a header of the program (app/, console/, screens/,
#    player/) is refused because the header is not found;
#  - every header of platform compiles with platform's settings, and one that
#    includes a core header is refused the same way;
#  - every header of the batch command line compiles with its settings, and
#    one that includes a header of the program is refused;
#  - no core source reaches out of its folder by a relative or absolute path;
#  - the core library links platform, its own audio library and the format
#    libraries named below, nothing else (no SDL, no console); the batch
#    library links the core and platform only.
#
# cmake -DCOMPILER=... -DSOURCE_DIR=... -DWORK_DIR=... -DCORE_INCLUDES=...
#       -DPLATFORM_INCLUDES=... -DBATCH_INCLUDES=... -DCORE_LINKS=...
#       -DAUDIO_LINKS=... -DBATCH_LINKS=... -P layers_check.cmake

cmake_policy(SET CMP0057 NEW)
set(CORE_FOLDERS archive music exchange exe audio)
set(PROGRAM_FOLDERS app console screens player)
file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR})
set(failures "")

# Compiles `text` as a file of its own; `ok` and `output` tell how it went.
function(probe name includes text)
  set(flags -std=c++20 -fsyntax-only)
  foreach(dir ${includes})
    list(APPEND flags -I${dir})
  endforeach()
  file(WRITE ${WORK_DIR}/${name}.cpp "${text}")
  execute_process(COMMAND ${COMPILER} ${flags} ${WORK_DIR}/${name}.cpp
                  RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE out)
  if(status EQUAL 0)
    set(ok TRUE PARENT_SCOPE)
  else()
    set(ok FALSE PARENT_SCOPE)
  endif()
  set(output "${out}" PARENT_SCOPE)
endfunction()

# The headers of some source folders, as they are included ("folder/name.h").
function(headers_of result)
  set(list "")
  foreach(folder ${ARGN})
    file(GLOB found RELATIVE ${SOURCE_DIR}/src ${SOURCE_DIR}/src/${folder}/*.h)
    list(APPEND list ${found})
  endforeach()
  list(SORT list)
  set(${result} ${list} PARENT_SCOPE)
endfunction()

# A layer's own headers all compile with its settings: without that the
# refusals below would prove nothing.
function(expect_own_headers layer includes)
  headers_of(own ${ARGN})
  set(text "")
  foreach(h ${own})
    string(APPEND text "#include \"${h}\"\n")
  endforeach()
  probe(${layer}_own "${includes}" "${text}")
  if(NOT ok)
    string(APPEND failures "${layer} headers do not compile with the ${layer}'s include settings:\n${output}\n")
  endif()
  set(failures "${failures}" PARENT_SCOPE)
endfunction()

# A file of the layer that includes one header of each higher folder is refused.
function(expect_refused layer includes)
  foreach(folder ${ARGN})
    headers_of(above ${folder})
    if(NOT above)
      continue()
    endif()
    list(GET above 0 header)
    probe(${layer}_includes_${folder} "${includes}" "#include \"${header}\"\n")
    string(REGEX MATCH "${header}(: No such file|' file not found)" notFound "${output}")
    if(ok)
      string(APPEND failures "a ${layer} file may include ${header}\n")
    elseif(NOT notFound)
      string(APPEND failures "${layer} including ${header} failed for another cause:\n${output}\n")
    endif()
  endforeach()
  set(failures "${failures}" PARENT_SCOPE)
endfunction()

expect_own_headers(core "${CORE_INCLUDES}" ${CORE_FOLDERS})
expect_refused(core "${CORE_INCLUDES}" ${PROGRAM_FOLDERS})
expect_own_headers(platform "${PLATFORM_INCLUDES}" platform)
expect_refused(platform "${PLATFORM_INCLUDES}" ${CORE_FOLDERS} ${PROGRAM_FOLDERS})
expect_own_headers(batch "${BATCH_INCLUDES}" batch)
expect_refused(batch "${BATCH_INCLUDES}" ${PROGRAM_FOLDERS})

# An include by a relative or absolute path would pass any include root.
foreach(folder ${CORE_FOLDERS})
  file(GLOB sources ${SOURCE_DIR}/src/${folder}/*.h ${SOURCE_DIR}/src/${folder}/*.cpp)
  foreach(source ${sources})
    file(STRINGS ${source} escapes REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<](\\.\\.|/)")
    if(escapes)
      set(failures "${failures}${source} includes by a path out of its folder: ${escapes}\n")
    endif()
  endforeach()
endforeach()

set(CORE_AND_PLATFORM ombrelix_batch ombrelix_core ombrelix_platform)
# The format libraries: AdPlug's OPL emulator, WAV files, MIDI files and PNG
# pictures of songs.
set(allowed ombrelix_platform ombrelix_audio PkgConfig::ADPLUG PkgConfig::SNDFILE PkgConfig::SMF PkgConfig::PNG)
foreach(library ${CORE_LINKS} ${AUDIO_LINKS})
  string(REGEX REPLACE "^\\$<LINK_ONLY:(.*)>$" "\\1" library "${library}")
  if(NOT library IN_LIST allowed)
    set(failures "${failures}the core links ${library}; it may link only ${allowed}\n")
  endif()
endforeach()

foreach(library ${BATCH_LINKS})
  string(REGEX REPLACE "^\\$<LINK_ONLY:(.*)>$" "\\1" library "${library}")
  if(NOT library IN_LIST CORE_AND_PLATFORM)
    set(failures "${failures}the batch command line links ${library}; it may link only the core and platform\n")
  endif()
endforeach()

if(failures)
  message(FATAL_ERROR "The layers are not kept apart:\n${failures}")
endif()
message(STATUS "core, platform and the batch command line refuse every include from above")
