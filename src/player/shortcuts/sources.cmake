# The 快捷键 panel: the actions' bindings, recorded and reset.
target_sources(tovalu_player PRIVATE
  shortcuts/BindingRecorder.cpp shortcuts/BindingRecorder.h
  shortcuts/ShortcutModel.cpp shortcuts/ShortcutModel.h
  shortcuts/ShortcutsViewController.cpp shortcuts/ShortcutsViewController.h)
