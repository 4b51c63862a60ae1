#pragma once

#include <QFont>

#include "support/Error.h"
#include "ui/HudLoadingView.h"
#include "ui/HudProgressView.h"
#include "ui/HudView.h"

// Heads-up messages over a view. Each overlay is a child of the view, never takes pointer
// events, and deletes itself once hidden; keep the returned pointers in QPointer.

// A short text message that goes away by itself. It replaces a message or error still shown.
HudView* showHUD(QWidget* view, const QString& text);
// The error's description, going away by itself. It replaces a message or error still shown.
HudView* showError(QWidget* view, const Error& error);
// A progress overlay shown at once; set its progress and text, then hideAfter(seconds, animated).
HudProgressView* showProgress(QWidget* view, const QString& text);
// A spinning busy indicator shown at once until dismiss(animated) or hideAfter(0, animated).
HudLoadingView* showLoading(QWidget* view, const QString& text = QString());

// The height of `text` wrapped at `width` in `font` (rounded up to whole points).
qreal heightForFont(const QString& text, const QFont& font, qreal width);
