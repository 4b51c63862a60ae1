# The play list panel.
target_sources(tovalu_player PRIVATE
  playlist/PlayerListViewControllerDelegate.h
  playlist/PlayerListViewController.cpp playlist/PlayerListViewController.h
  playlist/PlayerListTableViewCell.cpp playlist/PlayerListTableViewCell.h)
