# The overlay, its bars, the slider, the time tip and the resume prompt.
target_sources(tovalu_player PRIVATE
  ui/DanmakuDensityView.cpp ui/DanmakuDensityView.h
  ui/KeyListOverlay.cpp ui/KeyListOverlay.h
  ui/GotoLastWatchPointView.cpp ui/GotoLastWatchPointView.h
  ui/MissingDanmakuIndicator.cpp ui/MissingDanmakuIndicator.h
  ui/PlayerSlider.cpp ui/PlayerSlider.h
  ui/PlayerUIBottomView.cpp ui/PlayerUIBottomView.h
  ui/PlayerUITopView.cpp ui/PlayerUITopView.h
  ui/PlayerUIView.cpp ui/PlayerUIView.h ui/PlayerUIViewDataSource.h ui/PlayerUIViewDelegate.h
  ui/TimeTipsView.cpp ui/TimeTipsView.h)
target_link_libraries(tovalu_player PUBLIC tovalu_controls)
