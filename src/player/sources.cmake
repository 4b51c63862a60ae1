# The player screen and its parts (the sub-folders list their own sources).
target_sources(tovalu_player PRIVATE
  BusyIndicator.cpp BusyIndicator.h
  DanmakuLayer.cpp DanmakuLayer.h
  DanmakuSourcesPresenter.cpp DanmakuSourcesPresenter.h
  LoadingProgressHud.cpp LoadingProgressHud.h
  MatchWindowPresenter.cpp MatchWindowPresenter.h
  MissingDanmakuPresenter.cpp MissingDanmakuPresenter.h
  PlayerKeyHandler.cpp PlayerKeyHandler.h
  PlayerViewController.cpp PlayerViewController.h PlayerViewControllerActions.cpp
  PlayerViewControllerPanels.cpp)
target_link_libraries(tovalu_player PUBLIC tovalu_controls tovalu_match tovalu_settings)
