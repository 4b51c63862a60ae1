# The player controller and its rules (the sub-folders list their own sources).
target_sources(tovalu_player PRIVATE
  DanmakuScheduler.cpp DanmakuScheduler.h
  PlayItem.cpp PlayItem.h
  PlayerRules.cpp PlayerRules.h
  PlayerViewController.cpp PlayerViewController.h)
# The controller derives from the controller bases of the app folder, which in turn shows the
# controller in its main window: the two static libraries name each other.
target_link_libraries(tovalu_player PUBLIC tovalu_app)
if(TARGET tovalu_controls)
  target_link_libraries(tovalu_player PUBLIC tovalu_controls)
endif()
# The overlay lives in this same library once its folder lists its sources. Public: the
# controller's bases depend on it, and every user of its header must see the same class.
if(EXISTS ${CMAKE_CURRENT_LIST_DIR}/ui/sources.cmake AND EXISTS ${CMAKE_CURRENT_LIST_DIR}/ui/PlayerUIView.h)
  target_compile_definitions(tovalu_player PUBLIC TOVALU_HAVE_PLAYER_UI=1)
endif()
# The match panel is a library of its own, defined after this one.
if(EXISTS ${PROJECT_SOURCE_DIR}/src/match/CMakeLists.txt AND EXISTS ${PROJECT_SOURCE_DIR}/src/match/MatchsViewController.h)
  target_link_libraries(tovalu_player PUBLIC tovalu_match)
  target_compile_definitions(tovalu_player PUBLIC TOVALU_HAVE_MATCH_PANEL=1)
endif()
