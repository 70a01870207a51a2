# The sound player voxtram, its package OMBRELIX.DAT and the package's
# checksum, which the editor compares before it unpacks anything.
#
# The editor carries the checksum of the package, and the package carries the
# player, so the player must not link the editor's library: it is built from
# its own sources, and the checksum reaches the editor through a small
# generated library of its own.

add_executable(voxtram src/player/voxtram_main.cpp src/player/voxtram/play_sound.cpp)
target_include_directories(voxtram PRIVATE src)
target_link_libraries(voxtram PRIVATE PkgConfig::SDL2 ombrelix_audio)

add_executable(ombrelix-playerpack src/player/voxtram/pack_player.cpp)
target_include_directories(ombrelix-playerpack PRIVATE src)
target_link_libraries(ombrelix-playerpack PRIVATE ombrelix_platform)

# The package holds a stripped copy of the player.
set(OMBRELIX_PACKED_PLAYER ${CMAKE_BINARY_DIR}/generated/VOXTRAM.EXE)
if(CMAKE_STRIP)
  set(OMBRELIX_COPY_PLAYER ${CMAKE_STRIP} --strip-all -o ${OMBRELIX_PACKED_PLAYER} $<TARGET_FILE:voxtram>)
else()
  set(OMBRELIX_COPY_PLAYER ${CMAKE_COMMAND} -E copy $<TARGET_FILE:voxtram> ${OMBRELIX_PACKED_PLAYER})
endif()

add_custom_command(
  OUTPUT ${CMAKE_BINARY_DIR}/OMBRELIX.DAT ${CMAKE_BINARY_DIR}/generated/player_checksum.cpp
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/generated
  COMMAND ${OMBRELIX_COPY_PLAYER}
  COMMAND ombrelix-playerpack ${CMAKE_BINARY_DIR}/OMBRELIX.DAT ${CMAKE_BINARY_DIR}/generated/player_checksum.cpp
          ${CMAKE_SOURCE_DIR}/src/player/PLAYSND.BAT ${OMBRELIX_PACKED_PLAYER}
  DEPENDS ombrelix-playerpack voxtram ${CMAKE_SOURCE_DIR}/src/player/PLAYSND.BAT
  COMMENT "Packing the sound player into OMBRELIX.DAT"
  VERBATIM)
add_custom_target(player_package ALL DEPENDS ${CMAKE_BINARY_DIR}/OMBRELIX.DAT)

add_library(ombrelix_player_checksum STATIC ${CMAKE_BINARY_DIR}/generated/player_checksum.cpp)
add_dependencies(ombrelix_player_checksum player_package)
target_link_libraries(ombrelix_program PRIVATE ombrelix_player_checksum)
