# The Debian package: `cpack -G DEB` in a build configured with -DTOVALU_PACKAGED=ON (see
# scripts/package). One package, tovalu: the player and tovalu-prefs, the desktop entry, the
# AppStream metadata and the icons (the translations are built into the player). The sample
# service is left out; the runtime libraries are found by dpkg-shlibdeps from what the
# programs link, and what libVLC and Qt load as plugins is named by hand.
if(NOT TOVALU_PACKAGED)
  return()
endif()

set(TOVALU_MAINTAINER "Tovalu developers <maintainers@users.noreply.c-seed-c1ff1e49.example>")
set(doc_dir ${CMAKE_INSTALL_DATADIR}/doc/tovalu)

# A native package's changelog and copyright, as Debian's tools expect them; the date comes
# from SOURCE_DATE_EPOCH when set, so that the same commit gives the same package.
string(TIMESTAMP changelog_date "%a, %d %b %Y %H:%M:%S +0000" UTC)
configure_file(${CMAKE_CURRENT_LIST_DIR}/changelog.in ${CMAKE_CURRENT_BINARY_DIR}/packaging/changelog @ONLY)
execute_process(
  COMMAND gzip -9nc ${CMAKE_CURRENT_BINARY_DIR}/packaging/changelog
  OUTPUT_FILE ${CMAKE_CURRENT_BINARY_DIR}/packaging/changelog.gz
  COMMAND_ERROR_IS_FATAL ANY)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/packaging/changelog.gz ${CMAKE_CURRENT_LIST_DIR}/copyright
  DESTINATION ${doc_dir})
foreach(page IN ITEMS tovalu tovalu-prefs)
  execute_process(
    COMMAND gzip -9nc ${CMAKE_CURRENT_LIST_DIR}/${page}.1
    OUTPUT_FILE ${CMAKE_CURRENT_BINARY_DIR}/packaging/${page}.1.gz
    COMMAND_ERROR_IS_FATAL ANY)
  install(FILES ${CMAKE_CURRENT_BINARY_DIR}/packaging/${page}.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endforeach()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tovalu)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT ${TOVALU_MAINTAINER})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "video player that shows danmaku over local episodes")
set(CPACK_PACKAGE_DESCRIPTION "Tovalu plays locally stored anime episodes and draws danmaku, viewer
comments that scroll across the picture or stand at its top or bottom, in
step with the video. A file is matched to its episode by a danmaku service,
whose comments are downloaded and cached.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION video)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The libraries the player links (libVLC, libavformat and libavcodec for the library's pictures,
# swscale, Qt…) reach Depends through dpkg-shlibdeps. Loaded at run time, so invisible to it:
# libVLC's demuxers and decoders, Qt's X11 platform plugin and its SVG image and icon plugins, the
# translation of Qt's own texts, and libsmbclient (opened with dlopen when the first SMB share is
# used, so that a run without one does not load it and its Samba libraries).
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "vlc-plugin-base, qt6-qpa-plugins, libqt6svg6, qt6-translations-l10n, libsmbclient")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-noto-cjk")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
include(CPack)
