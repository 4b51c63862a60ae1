/*
 * Creates the overlays shown over a view. Messages and errors share one path, where a new one
 * dismisses those still showing and gets a display time worked out from its kind and text.
 * Progress and loading overlays get no time here and replace nothing. A null view gives a null
 * result.
 */
#include "ui/Hud.h"

#include "support/OmkLog.h"
#include "ui/TextField.h"

namespace {

HudView* showMessage(QWidget* view, const QString& text, HudView::Kind kind) {
    if (!view) return nullptr;
    // Overlays on nested views, and those already hiding, are left alone.
    for (HudView* earlier : view->findChildren<HudView*>(QString(), Qt::FindDirectChildrenOnly)) {
        if ((earlier->kind() == HudView::Kind::message || earlier->kind() == HudView::Kind::error) &&
            !earlier->isHiding()) {
            earlier->dismiss(false);
        }
    }
    auto* hud = new HudView(view, text, kind);
    hud->hideAfter(HudView::displayDuration(kind, text), true);
    return hud;
}

}  // namespace

HudView* showHUD(QWidget* view, const QString& text) {
    return showMessage(view, text, HudView::Kind::message);
}

HudView* showError(QWidget* view, const Error& error) {
    // What the user was told goes into the log at once, for a report written after a crash
    // and for the end-to-end runs, which read it there.
    Omk::logInfo(QStringLiteral("HUD"), error.description(), QStringLiteral("ui/Hud.cpp"), __LINE__,
                 QStringLiteral("showError"));
    // Logging comes before the null check in showMessage(), so an error without a view is still
    // recorded.
    OmkLogHelper::flush();
    return showMessage(view, error.description(), HudView::Kind::error);
}

HudProgressView* showProgress(QWidget* view, const QString& text) {
    return view ? new HudProgressView(view, text) : nullptr;
}

HudLoadingView* showLoading(QWidget* view, const QString& text) {
    return view ? new HudLoadingView(view, text) : nullptr;
}

qreal heightForFont(const QString& text, const QFont& font, qreal width) {
    return TextField::heightOfText(text, font, width);
}
