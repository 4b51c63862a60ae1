#pragma once

#include <QMainWindow>
#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QSize>
#include <QString>
#include <functional>

class ViewController;

// Owner of one top-level window: built in code on first use of window(), titled, closable
// and resizable, with a content controller that the window owns. Closing the window runs
// windowWillCloseCallBack; whoever keeps the controller decides there what follows.
class WindowController : public QObject {
    Q_OBJECT

public:
    explicit WindowController(QObject* parent = nullptr);
    ~WindowController() override;

    // The window, built on first use (loadWindow, then windowDidLoad). Absent once a window
    // that is released when closed has been closed.
    QMainWindow* window();
    bool isWindowLoaded() const { return windowLoaded_; }

    ViewController* contentViewController() const;
    // The window takes ownership of controller and sizes itself to its preferred size.
    void setContentViewController(ViewController* controller);
    // The same for a panel that is a plain widget (sized by its size hint).
    void setContentView(QWidget* view);

    // Run when the window is about to close.
    std::function<void()> windowWillCloseCallBack;

    void setWindowTitle(const QString& title);
    // The window deletes itself when closed.
    void setReleasedWhenClosed(bool released);
    // The frame is kept in the per-user defaults under this name and restored from there now
    // and in later runs.
    void setFrameAutosaveName(const QString& name);
    QString frameAutosaveName() const { return autosaveName_; }
    // Floating windows stay above normal windows.
    void setFloating(bool floating);

    void showWindow();
    // Keeps the window's size, centres it over parentWindow's frame and shows it in front.
    void showCentered(QWidget* parentWindow);
    // Centres the window on its screen.
    void center();
    void close();

    // Origin of a window of size centred over parentFrame.
    static QPoint centeredOrigin(const QRect& parentFrame, const QSize& size);

protected:
    virtual void loadWindow();
    virtual void windowDidLoad() {}
    virtual void windowWillClose();
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void saveFrame();
    void fitMenuBarToState();

    bool windowLoaded_ = false;
    bool releasedWhenClosed_ = false;
    QString autosaveName_;
    QPointer<QMainWindow> window_;
};
