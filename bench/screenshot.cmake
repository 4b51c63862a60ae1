target_link_libraries(bench_${name} PRIVATE tovalu_session tovalu_controls tovalu_instances Qt6::Widgets Qt6::Test)
target_compile_definitions(bench_${name} PRIVATE
  TOVALU_BENCH_MEDIA_DIR="${CMAKE_BINARY_DIR}/test-media"
  TOVALU_MAKE_TEST_MEDIA="${PROJECT_SOURCE_DIR}/tests/support/make-test-media")
