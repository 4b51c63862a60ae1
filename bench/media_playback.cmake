target_link_libraries(bench_${name} PRIVATE tovalu_media tovalu_controls Qt6::Widgets PkgConfig::LIBVLC)
target_compile_definitions(bench_${name} PRIVATE
  TOVALU_BENCH_MEDIA_DIR="${CMAKE_BINARY_DIR}/test-media"
  TOVALU_MAKE_TEST_MEDIA="${PROJECT_SOURCE_DIR}/tests/support/make-test-media")
