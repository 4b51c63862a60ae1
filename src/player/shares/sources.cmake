# The 打开网络位置 dialog: the share browser, its folder model and the password question.
target_sources(tovalu_player PRIVATE
  shares/ShareFolderModel.cpp shares/ShareFolderModel.h
  shares/ShareBrowserDialog.cpp shares/ShareBrowserDialog.h
  shares/ShareLoginDialog.cpp shares/ShareLoginDialog.h)
