# Part of cmake --install: the desktop entry and the manual pages, which name
# installed files, for the prefix of this install; then the desktop's caches,
# for an install into the system. Set by the caller: OMBRELIX_SOURCE_DIR,
# OMBRELIX_STAGING_DIR, OMBRELIX_VERSION, OMBRELIX_MIME_TYPES and the install
# folders OMBRELIX_BINDIR, OMBRELIX_DATADIR, OMBRELIX_MANDIR.

function(installed_path result folder name)
  if(IS_ABSOLUTE "${folder}")
    set(${result} "${folder}/${name}" PARENT_SCOPE)
  else()
    set(${result} "${CMAKE_INSTALL_PREFIX}/${folder}/${name}" PARENT_SCOPE)
  endif()
endfunction()

installed_path(OMBRELIX_DESKTOP_EXEC "${OMBRELIX_BINDIR}" ombrelix)
# The Exec line would need quoting for other characters: the editor is then
# found on the PATH.
if(NOT OMBRELIX_DESKTOP_EXEC MATCHES "^[A-Za-z0-9/._+-]+$")
  set(OMBRELIX_DESKTOP_EXEC ombrelix)
endif()
installed_path(OMBRELIX_HELP_PATH "${OMBRELIX_DATADIR}" ombrelix/HELP.md)
installed_path(OMBRELIX_SHARE_PATH "${OMBRELIX_DATADIR}" ombrelix)
set(PROJECT_VERSION "${OMBRELIX_VERSION}")

configure_file(${OMBRELIX_SOURCE_DIR}/desktop/ombrelix.desktop.in ${OMBRELIX_STAGING_DIR}/ombrelix.desktop @ONLY)
configure_file(${OMBRELIX_SOURCE_DIR}/docs/man/ombrelix.1.in ${OMBRELIX_STAGING_DIR}/ombrelix.1 @ONLY)
configure_file(${OMBRELIX_SOURCE_DIR}/docs/man/ombrelix-batch.1.in ${OMBRELIX_STAGING_DIR}/ombrelix-batch.1 @ONLY)
installed_path(applications "${OMBRELIX_DATADIR}" applications)
installed_path(man1 "${OMBRELIX_MANDIR}" man1)
file(INSTALL DESTINATION "${applications}" TYPE FILE FILES "${OMBRELIX_STAGING_DIR}/ombrelix.desktop")
file(INSTALL DESTINATION "${man1}" TYPE FILE
     FILES "${OMBRELIX_STAGING_DIR}/ombrelix.1" "${OMBRELIX_STAGING_DIR}/ombrelix-batch.1")

# Packages run these in their own triggers; a staged install (DESTDIR) is
# somebody's package.
if("$ENV{DESTDIR}" STREQUAL "")
  installed_path(mime "${OMBRELIX_DATADIR}" mime)
  installed_path(icons "${OMBRELIX_DATADIR}" icons/hicolor)
  find_program(OMBRELIX_UPDATE_MIME update-mime-database)
  find_program(OMBRELIX_UPDATE_DESKTOP update-desktop-database)
  find_program(OMBRELIX_UPDATE_ICONS gtk-update-icon-cache)
  if(OMBRELIX_UPDATE_MIME)
    execute_process(COMMAND ${OMBRELIX_UPDATE_MIME} "${mime}" OUTPUT_QUIET ERROR_QUIET)
  endif()
  if(OMBRELIX_UPDATE_DESKTOP)
    execute_process(COMMAND ${OMBRELIX_UPDATE_DESKTOP} -q "${applications}" OUTPUT_QUIET ERROR_QUIET)
  endif()
  if(OMBRELIX_UPDATE_ICONS AND EXISTS "${icons}/index.theme")
    execute_process(COMMAND ${OMBRELIX_UPDATE_ICONS} -q -t "${icons}" OUTPUT_QUIET ERROR_QUIET)
  endif()
endif()
