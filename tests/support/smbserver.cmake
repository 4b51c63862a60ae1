# A real SMB server (Samba's smbd) on loopback for the share tests.
if(TARGET tovalu_test_smb)
  return()
endif()
add_library(tovalu_test_smb STATIC ${CMAKE_CURRENT_LIST_DIR}/SmbServer.cpp ${CMAKE_CURRENT_LIST_DIR}/SmbServer.h)
target_include_directories(tovalu_test_smb PUBLIC ${PROJECT_SOURCE_DIR}/tests)
target_link_libraries(tovalu_test_smb PUBLIC Qt6::Core Qt6::Network)
