# The player controller and its rules (the sub-folders list their own sources).
target_sources(tovalu_player PRIVATE
  DanmakuScheduler.cpp DanmakuScheduler.h
  PlayItem.cpp PlayItem.h
  PlayerRules.cpp PlayerRules.h
  PlayerViewController.cpp PlayerViewController.h)
# The controller derives from the controller bases of the app folder, which in turn shows the
# controller in its main window: the two static libraries name each other.
target_link_libraries(tovalu_player PUBLIC tovalu_app)
# The match panel is a library of its own, defined after this one.
target_link_libraries(tovalu_player PUBLIC tovalu_controls tovalu_match)
