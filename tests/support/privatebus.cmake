# A private session bus for the tests of the desktop side (dbus-daemon from scripts/install-deps).
add_library(tovalu_test_private_bus STATIC ${CMAKE_CURRENT_LIST_DIR}/PrivateBus.cpp ${CMAKE_CURRENT_LIST_DIR}/PrivateBus.h)
target_include_directories(tovalu_test_private_bus PUBLIC ${PROJECT_SOURCE_DIR}/tests)
target_link_libraries(tovalu_test_private_bus PUBLIC Qt6::Core Qt6::DBus Qt6::Test GTest::gtest)
