# The danmaku and media settings panels.
target_sources(tovalu_player PRIVATE
  settings/DanmakuSettingViewControllerDelegate.h
  settings/DanmakuSettingViewController.cpp settings/DanmakuSettingViewController.h
  settings/DanmakuSegmentModel.cpp settings/DanmakuSegmentModel.h
  settings/DanmakuSourceModel.cpp settings/DanmakuSourceModel.h
  settings/DanmakuSourcesViewController.cpp settings/DanmakuSourcesViewController.h
  settings/MediaSettingViewControllerDelegate.h
  settings/MediaSettingViewController.cpp settings/MediaSettingViewController.h)
