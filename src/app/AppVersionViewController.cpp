/*
 * Fills the update panel in viewDidLoad from an optional update and a package-manager flag, then
 * answers its two buttons. appVersion is read twice: when the view loads, for title and notes, and
 * again on a click, for the download address. The callbacks are looked up only at click time, so
 * the presenter may set them after construction, and an unset one is skipped.
 */
#include "app/AppVersionViewController.h"

#include <QDesktopServices>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QUrl>
#include <QVBoxLayout>

AppVersionViewController::AppVersionViewController(std::optional<UpdateInfo> version,
                                                   bool updatesFromPackageManager, QWidget* parent)
    : ViewController(parent),
      appVersion(std::move(version)),
      updatesFromPackageManager_(updatesFromPackageManager) {}

void AppVersionViewController::loadView() {
    setPreferredContentSize(QSize(420, 320));
}

void AppVersionViewController::viewDidLoad() {
    if (appVersion) {
        // One text with the version in it: each language puts the number where it belongs.
        setTitle(tr("有新版本 %1 更新").arg(appVersion->shortVersion));
    } else {
        setTitle(tr("有新版本更新"));
    }

    auto* notes = new QLabel(this);
    notes->setWordWrap(true);
    notes->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // The notes are shown literally: with automatic detection, text that looks like markup would
    // be rendered as rich text.
    notes->setTextFormat(Qt::PlainText);
    notes->setTextInteractionFlags(Qt::TextSelectableByMouse);
    notes->setText(appVersion ? tr("更新内容：\n\n ") + appVersion->desc : tr("暂无版本信息"));
    label = notes;

    auto* compared = new QLabel(this);
    compared->setWordWrap(true);
    compared->setTextFormat(Qt::PlainText);
    QString comparedText = tr("已与 Linux 版的最新构建比较（本机构建 %1）")
                               .arg(InfoPlistUtils::appVersion().value_or(tr("未知")));
    if (updatesFromPackageManager_) {
        comparedText += QLatin1Char('\n') + tr("由软件包管理器更新");
    }
    compared->setText(comparedText);
    comparedLabel = compared;

    auto* scroll = new QScrollArea(this);
    // The label follows the width of the scroll area, so long notes wrap and scroll vertically.
    // setWidget also takes ownership of the label, which until then belonged to the panel.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(notes);

    auto* cancel = new QPushButton(tr("取消"), this);
    auto* update = new QPushButton(tr("更新"), this);
    update->setDefault(true);
    if (updatesFromPackageManager_) {
        // A download would sit beside the package manager's files: the package brings it.
        update->hide();
        cancel->setText(tr("关闭"));
        cancel->setDefault(true);
    }
    connect(cancel, &QPushButton::clicked, this, &AppVersionViewController::onClickCancelButton);
    connect(update, &QPushButton::clicked, this, &AppVersionViewController::onClickUpdateButton);
    cancelButton = cancel;
    updateButton = update;

    // Made without a parent: addLayout below hands it to the panel's layout, which then owns it.
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(cancel);
    buttons->addWidget(update);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 20, 20, 20);
    layout->addWidget(compared);
    layout->addWidget(scroll, 1);
    layout->addLayout(buttons);
}

// Each test catches what the one before lets through. A bare name such as "setup.bin" parses as a
// valid relative URL but has no host; an ftp address with a host gets as far as the scheme test
// and is refused there.
std::optional<QUrl> AppVersionViewController::downloadUrl(const QString& text) {
    const QUrl url(text, QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty()) {
        return std::nullopt;
    }
    const QString scheme = url.scheme().toLower();
    if (scheme != QStringLiteral("http") && scheme != QStringLiteral("https")) {
        return std::nullopt;
    }
    return url;
}

// The callback runs even when there is no update or its address is refused, so the presenter hears
// of the click either way. It comes last because the presenter may close the panel in it.
void AppVersionViewController::onClickUpdateButton() {
    if (appVersion) {
        if (const auto url = downloadUrl(appVersion->url)) {
            QDesktopServices::openUrl(*url);
        }
    }
    if (onClickOKCallBack) {
        onClickOKCallBack(this);
    }
}

void AppVersionViewController::onClickCancelButton() {
    if (onClickCancelCallBack) {
        onClickCancelCallBack(this);
    }
}
