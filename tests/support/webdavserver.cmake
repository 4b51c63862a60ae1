# A real WebDAV server (Apache with mod_dav) on loopback for the share tests and benchmarks.
if(TARGET tovalu_test_webdav)
  return()
endif()
add_library(tovalu_test_webdav STATIC
  ${CMAKE_CURRENT_LIST_DIR}/WebDavServer.cpp ${CMAKE_CURRENT_LIST_DIR}/WebDavServer.h)
target_include_directories(tovalu_test_webdav PUBLIC ${PROJECT_SOURCE_DIR}/tests)
target_link_libraries(tovalu_test_webdav PUBLIC Qt6::Core Qt6::Network)
