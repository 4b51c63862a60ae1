#pragma once

#include <QPointer>

#include "session/Binding.h"
#include "ui/ViewController.h"

class ActionTable;
class BindingRecorder;
class QLabel;
class QPushButton;
class QTableView;
class ShortcutModel;

// The 快捷键 panel: every action with its two bindings. Choose a slot and press 录制 (or
// double-click it), then a key, a combination, a side or middle button or a wheel turn; 清除
// empties the slot, 恢复默认 gives the selected action its defaults back, 全部恢复默认 every
// action. A binding that another action has is not taken silently: the panel names that action
// and waits for 替换 (the other action loses it) or 取消. What it sets is stored at once.
class ShortcutsViewController : public ViewController {
    Q_OBJECT

public:
    explicit ShortcutsViewController(ActionTable* actions, QWidget* parent = nullptr);
    ~ShortcutsViewController() override;

    QTableView* tableView() const { return table_; }
    ShortcutModel* model() const { return model_; }
    BindingRecorder* recorder() const { return recorder_; }
    QLabel* conflictLabel() const { return conflict_; }
    QPushButton* replaceButton() const { return replace_; }

    // The slot (ShortcutModel::first or second) of the action's row becomes current.
    void selectSlot(const QString& id, int column);
    // Listens for a binding for the current slot.
    void onClickRecord();
    void onClickClear();
    void onClickReset();
    void onClickResetAll();
    // A binding recorded for the current slot: taken, or held until the conflict is resolved.
    void take(const Binding& binding);
    void onClickReplace();
    void onClickCancelConflict();

signals:
    // Recording began or ended: the screen's own keys wait meanwhile.
    void recordingChanged(bool recording);

protected:
    void loadView() override;
    void viewDidLoad() override;

private:
    struct Pending {
        QString id;
        int column = 0;
        Binding binding;
        QStringList others;
    };
    QString currentAction() const;
    int currentColumn() const;
    void assign(const QString& id, int column, const Binding& binding);
    void updateState();

    QPointer<ActionTable> actions_;
    ShortcutModel* model_;
    QTableView* table_ = nullptr;
    BindingRecorder* recorder_ = nullptr;
    QLabel* conflict_ = nullptr;
    QLabel* note_ = nullptr;
    QPushButton* replace_ = nullptr;
    QPushButton* cancel_ = nullptr;
    std::optional<Pending> pending_;
};
