# The media library screen, shown in the main window when nothing plays.
target_sources(tovalu_player PRIVATE
  library/LibraryItemDelegate.cpp library/LibraryItemDelegate.h
  library/LibraryListView.cpp library/LibraryListView.h
  library/LibraryView.cpp library/LibraryView.h
  library/RematchDialog.cpp library/RematchDialog.h)
