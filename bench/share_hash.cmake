include(${PROJECT_SOURCE_DIR}/tests/support/webdavserver.cmake)
target_link_libraries(bench_share_hash PRIVATE tovalu_files tovalu_test_webdav)
