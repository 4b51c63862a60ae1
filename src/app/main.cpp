#include <QStringList>
#include <QTimer>

#include "app/AppDelegate.h"
#include "app/Application.h"
#include "support/AppIdentity.h"

// The controls library is static: its images and colours are linked in but registered here.
static void initResources() {
    Q_INIT_RESOURCE(controls);
}

int main(int argc, char** argv) {
    Application app(argc, argv);
    AppIdentity::apply();
    initResources();

    // Lives for the whole run; the window system holds it only weakly.
    AppDelegate delegate;
    // Files and folders the desktop hands over (Exec=tovalu %F): opened like a drop.
    delegate.setLaunchPaths(QCoreApplication::arguments().mid(1));
    QTimer::singleShot(0, &delegate, &AppDelegate::applicationDidFinishLaunching);
    return QApplication::exec();
}
