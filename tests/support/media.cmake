# Small generated clips for the media tests, made once per build tree by
# make-test-media (ffmpeg) and found by the tests through TOVALU_TEST_MEDIA_DIR.
set(TOVALU_TEST_MEDIA_DIR ${CMAKE_BINARY_DIR}/test-media)
set(TOVALU_MAKE_TEST_MEDIA ${CMAKE_CURRENT_LIST_DIR}/make-test-media)
set(tovalu_test_media_files
  ${TOVALU_TEST_MEDIA_DIR}/red-blue.mkv
  ${TOVALU_TEST_MEDIA_DIR}/red-blue-10.mkv
  ${TOVALU_TEST_MEDIA_DIR}/red-709.mkv
  ${TOVALU_TEST_MEDIA_DIR}/many-references.mkv
  ${TOVALU_TEST_MEDIA_DIR}/moving-422.mkv
  ${TOVALU_TEST_MEDIA_DIR}/solid-green.mkv
  ${TOVALU_TEST_MEDIA_DIR}/ten-seconds.mp4
  ${TOVALU_TEST_MEDIA_DIR}/two-tracks.mkv
  ${TOVALU_TEST_MEDIA_DIR}/external.srt
  ${TOVALU_TEST_MEDIA_DIR}/not-media.mkv)
add_custom_command(
  OUTPUT ${tovalu_test_media_files}
  COMMAND bash ${TOVALU_MAKE_TEST_MEDIA} ${TOVALU_TEST_MEDIA_DIR}
  DEPENDS ${TOVALU_MAKE_TEST_MEDIA}
  COMMENT "Making the test media"
  VERBATIM)
add_custom_target(tovalu_test_media DEPENDS ${tovalu_test_media_files})

# Link this to find the clips; the program is built after them.
add_library(tovalu_test_media_fixtures INTERFACE)
target_compile_definitions(tovalu_test_media_fixtures INTERFACE
  TOVALU_TEST_MEDIA_DIR="${TOVALU_TEST_MEDIA_DIR}"
  TOVALU_MAKE_TEST_MEDIA="${TOVALU_MAKE_TEST_MEDIA}")
add_dependencies(tovalu_test_media_fixtures tovalu_test_media)
