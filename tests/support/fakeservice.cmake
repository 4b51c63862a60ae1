# The fake danmaku service (tests, and tools/sample-service, which may include this first).
if(TARGET tovalu_fake_service)
  return()
endif()
find_package(Qt6 REQUIRED COMPONENTS HttpServer)
add_library(tovalu_fake_service STATIC
  ${CMAKE_CURRENT_LIST_DIR}/FakeService.cpp ${CMAKE_CURRENT_LIST_DIR}/FakeService.h)
target_include_directories(tovalu_fake_service PUBLIC ${PROJECT_SOURCE_DIR}/tests)
target_link_libraries(tovalu_fake_service PUBLIC Qt6::Core Qt6::Network Qt6::HttpServer)
