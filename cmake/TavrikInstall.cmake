# Installs Tavrik in the usual Linux layout below the prefix, and packs it as a .deb:
#   bin/tavrik, bin/tavrik-batch
#   lib/tavrik/tavrik-slideshow          the slide show viewer (copied as "slideshow.exe")
#   share/tavrik/                        filter and list files, help pages, pictures
#   share/applications/, share/metainfo/, share/icons/hicolor/   desktop entry, AppStream, icons
#   share/man/man1/, share/bash-completion/completions/
# The programs find their data in share/tavrik when they run from bin (ProgramFolder.cpp).

set(TAVRIK_APP_ID com.morvantis.Tavrik)
set(TAVRIK_PACKAGING_DIR ${CMAKE_SOURCE_DIR}/packaging)
set(TAVRIK_GENERATED_DIR ${CMAKE_BINARY_DIR}/generated)

install(TARGETS tavrik-batch RUNTIME DESTINATION bin)
if(TARGET tavrik)
  install(TARGETS tavrik RUNTIME DESTINATION bin)
endif()
if(TARGET slideshow.exe)
  install(PROGRAMS $<TARGET_FILE:slideshow.exe> DESTINATION ${TAVRIK_INSTALL_VIEWER_DIR}
          RENAME ${TAVRIK_INSTALL_VIEWER_NAME})
endif()
# The data files as the build copies them beside the programs, less their generator scripts and
# the help page made at run time.
install(DIRECTORY ${CMAKE_SOURCE_DIR}/data/ DESTINATION ${TAVRIK_INSTALL_DATA_DIR}
        PATTERN "*.py" EXCLUDE
        PATTERN "runhelp.html" EXCLUDE
        PATTERN ".keep" EXCLUDE)

# ---------------------------------------------------------------- desktop integration
configure_file(${TAVRIK_PACKAGING_DIR}/${TAVRIK_APP_ID}.metainfo.xml.in
               ${TAVRIK_GENERATED_DIR}/${TAVRIK_APP_ID}.metainfo.xml @ONLY)
install(FILES ${TAVRIK_PACKAGING_DIR}/${TAVRIK_APP_ID}.desktop DESTINATION share/applications)
install(FILES ${TAVRIK_GENERATED_DIR}/${TAVRIK_APP_ID}.metainfo.xml DESTINATION share/metainfo)
install(DIRECTORY ${TAVRIK_PACKAGING_DIR}/icons/hicolor DESTINATION share/icons
        FILES_MATCHING PATTERN "*.png" PATTERN "*.svg")

# ---------------------------------------------------------------- manual pages, completion
configure_file(${TAVRIK_PACKAGING_DIR}/man/tavrik.1.in ${TAVRIK_GENERATED_DIR}/tavrik.1 @ONLY)
# The operation list of tavrik-batch's manual page and its bash completion come from the
# operation table, as the built tavrik-batch lists it; their options from the option table
# (tavrik-batch-docs), as --help does.
add_custom_command(
  OUTPUT ${TAVRIK_GENERATED_DIR}/tavrik-batch.1 ${TAVRIK_GENERATED_DIR}/tavrik-batch.bash
  COMMAND ${CMAKE_COMMAND} -DBATCH=$<TARGET_FILE:tavrik-batch>
          -DOPTION_DOCS=$<TARGET_FILE:tavrik-batch-docs>
          -DCOMPLETION_OUT=${TAVRIK_GENERATED_DIR}/tavrik-batch.bash
          -DMAN_IN=${TAVRIK_PACKAGING_DIR}/man/tavrik-batch.1.in
          -DMAN_OUT=${TAVRIK_GENERATED_DIR}/tavrik-batch.1
          -DVERSION=${PROJECT_VERSION}
          -P ${CMAKE_SOURCE_DIR}/cmake/GenerateFromOperations.cmake
  DEPENDS tavrik-batch tavrik-batch-docs ${CMAKE_SOURCE_DIR}/cmake/GenerateFromOperations.cmake
          ${TAVRIK_PACKAGING_DIR}/man/tavrik-batch.1.in
  COMMENT "Writing tavrik-batch's manual page and bash completion from the operation table")
add_custom_target(tavrik_operation_docs ALL
  DEPENDS ${TAVRIK_GENERATED_DIR}/tavrik-batch.1 ${TAVRIK_GENERATED_DIR}/tavrik-batch.bash)

install(FILES ${TAVRIK_GENERATED_DIR}/tavrik-batch.1 DESTINATION share/man/man1)
if(TARGET tavrik)
  install(FILES ${TAVRIK_GENERATED_DIR}/tavrik.1 DESTINATION share/man/man1)
endif()
install(FILES ${TAVRIK_GENERATED_DIR}/tavrik-batch.bash DESTINATION share/bash-completion/completions
        RENAME tavrik-batch)

# ---------------------------------------------------------------- Debian package
# cpack -G DEB (in the build folder) writes tavrik_<version>_<arch>.deb; dpkg-shlibdeps finds the
# libraries' packages.
set(CPACK_PACKAGE_NAME tavrik)
set(CPACK_PACKAGE_VENDOR Morvantis)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "batch work on web pages, pictures, audio tags and file names")
set(CPACK_PACKAGE_DESCRIPTION
    "Tavrik applies batch operations to the files you tick: web pages (tag removal, find and\n\
replace, meta tags, directive code blocks, conversions), pictures (thirteen formats, flips,\n\
rotations, resizing, soft shadow, slide shows), audio tags (ID3v1, Ogg Vorbis comments) and\n\
file names. Every run that rewrites files can be undone. tavrik-batch runs the same\n\
operations from the command line.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_GENERATOR DEB)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "Tavrik developers <dev@tavrik.invalid>")
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Qt loads its window-system plugins at run time, so shlibdeps cannot see them; xdg-open shows
# help pages and opens files with the desktop's programs.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "xdg-utils")
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "bash-completion")
include(CPack)
