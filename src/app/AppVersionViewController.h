#pragma once

#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <functional>
#include <optional>

#include "app/InfoPlistUtils.h"
#include "network/UpdateInfo.h"
#include "ui/ViewController.h"

// The panel that announces a newer build: which build it was compared with, its notes, a
// button that opens the download address in the browser and a cancel button; a build from a
// distribution package says that its package manager updates it, and offers no download.
// What closing means is up to the presenter, through the two callbacks.
class AppVersionViewController : public ViewController {
    Q_OBJECT

public:
    explicit AppVersionViewController(
        std::optional<UpdateInfo> appVersion = std::nullopt,
        bool updatesFromPackageManager = InfoPlistUtils::updatesFromPackageManager(),
        QWidget* parent = nullptr);

    QPointer<QLabel> label;
    // Which build the answer was compared with, and how this one is updated.
    QPointer<QLabel> comparedLabel;
    QPointer<QPushButton> updateButton;
    QPointer<QPushButton> cancelButton;
    std::optional<UpdateInfo> appVersion;
    std::function<void(AppVersionViewController*)> onClickCancelCallBack;
    std::function<void(AppVersionViewController*)> onClickOKCallBack;

    // The address the update button opens: only a well-formed http or https address, since
    // the text comes from the network and is handed to the desktop's URL handler.
    static std::optional<QUrl> downloadUrl(const QString& text);

public slots:
    void onClickUpdateButton();
    void onClickCancelButton();

protected:
    void loadView() override;
    void viewDidLoad() override;

private:
    bool updatesFromPackageManager_;
};
