# The player controller and its rules (the sub-folders list their own sources).
target_sources(tovalu_player PRIVATE
  DanmakuFeeder.cpp DanmakuFeeder.h
  DanmakuLayer.cpp DanmakuLayer.h
  DanmakuScheduler.cpp DanmakuScheduler.h
  EpisodeLoader.cpp EpisodeLoader.h
  FolderOpener.cpp FolderOpener.h
  LoadingProgressHud.cpp LoadingProgressHud.h
  MatchWindowPresenter.cpp MatchWindowPresenter.h
  NowPlaying.cpp NowPlaying.h
  PlayerServices.cpp PlayerServices.h
  PlayItem.cpp PlayItem.h
  PlayerKeyHandler.cpp PlayerKeyHandler.h
  PlayerRules.cpp PlayerRules.h
  PlayerViewController.cpp PlayerViewController.h PlayerViewControllerPanels.cpp
  WatchPositionKeeper.cpp WatchPositionKeeper.h)
target_link_libraries(tovalu_player PUBLIC tovalu_controls tovalu_match tovalu_settings)
