#pragma once

#include <QPointer>
#include <QWidget>
#include <functional>

// A floating top-level window that shows one panel: the search window of the match panel.
// It deletes itself, and the panel in it, once closed.
class PanelWindow : public QWidget {
    Q_OBJECT
public:
    // The window takes ownership of content and starts at its size hint.
    explicit PanelWindow(QWidget* content);
    ~PanelWindow() override;

    QWidget* contentWidget() const { return content_; }

    // Run once when the window is about to close (or is deleted without closing).
    std::function<void()> windowWillCloseCallBack;

    // Floating windows stay above normal windows.
    void setFloating(bool floating);
    // Keeps the window's size, centres it over parentWindow's window frame and shows it in front.
    void showCentered(QWidget* parentWindow);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void willClose();

    QPointer<QWidget> content_;
    bool closing_ = false;
};
