/*
 * Creates a main window on first use, fills it with a view or a ViewController, and keeps its
 * frame in the settings. Methods that need the window get it from window(), which loads it on the
 * first call, and they check the result for null. Moves, resizes, closing and state changes come
 * in through an event filter on the window, which stores the frame, runs the close callback and
 * hides the menu bar in full screen. Frames are stored and restored only once autosaveName_ is
 * set.
 */
#include "ui/WindowController.h"

#include <QAction>
#include <QCloseEvent>
#include <QEvent>
#include <QGuiApplication>
#include <QMenu>
#include <QScreen>
#include <QSettings>
#include <vector>

#include "storage/AbandonedLockFile.h"
#include "ui/ViewController.h"

namespace {
// QSettings cannot be copied; returning the temporary directly works because C++17 constructs it
// in the caller's place.
QSettings userDefaults() {
    return QSettings(QStringLiteral("Tovalu"), QStringLiteral("Tovalu"));
}
}  // namespace

WindowController::WindowController(QObject* parent) : QObject(parent) {}

WindowController::~WindowController() {
    if (window_) {
        // Keeps events sent during the deletion from reaching this object while it is being
        // destroyed.
        window_->removeEventFilter(this);
        delete window_.data();
    }
}

QMainWindow* WindowController::window() {
    if (!windowLoaded_) {
        // Set before loading, so that windowDidLoad() and the setters it calls can use window()
        // without loading it again.
        windowLoaded_ = true;
        loadWindow();
        windowDidLoad();
    }
    return window_.data();
}

void WindowController::loadWindow() {
    auto* window = new QMainWindow(nullptr);
    window->setAttribute(Qt::WA_DeleteOnClose, releasedWhenClosed_);
    // Titled, closable and resizable, whatever else the window system adds.
    window->setWindowFlags(window->windowFlags() | Qt::Window | Qt::WindowTitleHint |
                           Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                           Qt::WindowMinMaxButtonsHint);
    // The filter is how this class learns of moves, resizes and closing without subclassing
    // QMainWindow.
    window->installEventFilter(this);
    window_ = window;
}

void WindowController::setContentView(QWidget* view) {
    if (auto* controller = qobject_cast<ViewController*>(view)) {
        setContentViewController(controller);
        return;
    }
    QMainWindow* w = window();
    if (!w || !view) {
        return;
    }
    w->setCentralWidget(view);
    // Takes the larger hint in each dimension: 400 × 300 for the window and 500 × 200 for the view
    // give 500 × 300.
    w->resize(w->sizeHint().expandedTo(view->sizeHint()));
}

ViewController* WindowController::contentViewController() const {
    return window_ ? qobject_cast<ViewController*>(window_->centralWidget()) : nullptr;
}

void WindowController::setContentViewController(ViewController* controller) {
    QMainWindow* w = window();
    if (!w || !controller) {
        return;
    }
    // Must precede sizeHint(), since loading is what sets the controller's preferred size.
    controller->loadViewIfNeeded();
    w->setCentralWidget(controller);
    w->resize(w->sizeHint().expandedTo(controller->sizeHint()));
    if (!autosaveName_.isEmpty()) {
        // A frame stored earlier wins over the content's preferred size.
        const QByteArray frame = userDefaults().value(autosaveName_).toByteArray();
        if (!frame.isEmpty()) {
            w->restoreGeometry(frame);
        }
    }
}

void WindowController::setWindowTitle(const QString& title) {
    if (QMainWindow* w = window()) {
        w->setWindowTitle(title);
    }
}

void WindowController::setReleasedWhenClosed(bool released) {
    releasedWhenClosed_ = released;
    if (window_) {
        window_->setAttribute(Qt::WA_DeleteOnClose, released);
    }
}

void WindowController::setFrameAutosaveName(const QString& name) {
    // Stored before window() is called, because that may load the window and set its content,
    // which already looks for a frame under this name.
    autosaveName_ = name;
    QMainWindow* w = window();
    if (!w || name.isEmpty()) {
        return;
    }
    const QByteArray frame = userDefaults().value(name).toByteArray();
    if (!frame.isEmpty()) {
        w->restoreGeometry(frame);
    }
}

void WindowController::setFloating(bool floating) {
    QMainWindow* w = window();
    if (!w) {
        return;
    }
    // Read before the flag changes, because Qt hides a visible window when its flags are set;
    // show() brings it back.
    const bool visible = w->isVisible();
    w->setWindowFlag(Qt::WindowStaysOnTopHint, floating);
    if (visible) {
        w->show();
    }
}

void WindowController::showWindow() {
    if (QMainWindow* w = window()) {
        w->show();
        w->raise();
        w->activateWindow();
    }
}

// Fractions are cut toward zero: a width of 1001 around 500 gives 250.5, so 250. A window larger
// than the parent sticks out on both sides: x = 100, width 400 around 700 gives 100 - 150 = -50.
QPoint WindowController::centeredOrigin(const QRect& parentFrame, const QSize& size) {
    const double x = parentFrame.x() + (parentFrame.width() - size.width()) * 0.5;
    const double y = parentFrame.y() + (parentFrame.height() - size.height()) * 0.5;
    return QPoint(static_cast<int>(x), static_cast<int>(y));
}

void WindowController::showCentered(QWidget* parentWindow) {
    QMainWindow* w = window();
    if (!w) {
        return;
    }
    if (parentWindow) {
        const QWidget* parent = parentWindow->window();
        const QSize size = w->size();
        w->setGeometry(QRect(centeredOrigin(parent->geometry(), size), size));
    }
    showWindow();
}

void WindowController::center() {
    QMainWindow* w = window();
    if (!w) {
        return;
    }
    QScreen* screen = w->screen() ? w->screen() : QGuiApplication::primaryScreen();
    if (!screen) {
        return;
    }
    const QSize size = w->size();
    w->setGeometry(QRect(centeredOrigin(screen->availableGeometry(), size), size));
}

void WindowController::close() {
    // Does not go through window(), which would build a window merely to close it.
    if (window_) {
        window_->close();
    }
}

void WindowController::windowWillClose() {
    if (windowWillCloseCallBack) {
        windowWillCloseCallBack();
    }
}

void WindowController::saveFrame() {
    // The visibility test keeps sizes set before the window is shown from replacing the stored
    // frame.
    if (window_ && !autosaveName_.isEmpty() && window_->isVisible()) {
        QSettings defaults = userDefaults();
        // Comes before the write, which QSettings carries out at the latest when defaults is
        // destroyed.
        AbandonedLockFile::remove(AbandonedLockFile::forSettingsFile(defaults.fileName()));
        defaults.setValue(autosaveName_, window_->saveGeometry());
    }
}

void WindowController::fitMenuBarToState() {
    QWidget* bar = window_ ? window_->menuWidget() : nullptr;
    if (!bar) {
        return;
    }
    // Full screen the picture takes the whole screen, and so maps 1:1 onto a picture of the
    // screen's size. The menus' shortcuts live on in the window while the bar is hidden.
    const bool fullScreen = window_->isFullScreen();
    if (fullScreen) {
        const QList<QAction*> top = bar->actions();
        std::vector<QAction*> actions(top.begin(), top.end());
        // Submenus are walked by appending their actions to the vector being read. The loop uses
        // an index because insert() may reallocate and would invalidate iterators.
        for (size_t i = 0; i < actions.size(); ++i) {
            if (QMenu* menu = actions[i]->menu()) {
                const QList<QAction*> inner = menu->actions();
                actions.insert(actions.end(), inner.begin(), inner.end());
            } else if (!actions[i]->shortcut().isEmpty()) {
                window_->addAction(actions[i]);
            }
        }
    }
    bar->setVisible(!fullScreen);
}

bool WindowController::eventFilter(QObject* watched, QEvent* event) {
    // The event's type first: while the window is destroyed its children leave it one by one
    // (ChildRemoved), when it is no longer a QMainWindow and comparing it with the pointer
    // would cast it to one.
    const QEvent::Type type = event->type();
    const bool wanted = type == QEvent::Move || type == QEvent::Resize || type == QEvent::Close ||
                        type == QEvent::WindowStateChange;
    if (!wanted || watched != window_) {
        return QObject::eventFilter(watched, event);
    }
    switch (type) {
        case QEvent::Close:
            // The frame is stored first, while the window is still visible and before the callback
            // can change anything.
            saveFrame();
            windowWillClose();
            break;
        case QEvent::WindowStateChange:
            fitMenuBarToState();
            break;
        default:
            saveFrame();
            break;
    }
    return QObject::eventFilter(watched, event);
}
