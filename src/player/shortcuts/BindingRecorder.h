#pragma once

#include <QLabel>

#include "session/Binding.h"

// The 快捷键 panel's listening state: while shown it takes the keyboard and the mouse, and the
// next key (with its modifiers), side or middle button or wheel turn is the binding recorded.
// Modifiers alone are waited past; Esc gives up. The left and right buttons stay the
// pointer's: they cannot be bound.
class BindingRecorder : public QLabel {
    Q_OBJECT

public:
    explicit BindingRecorder(QWidget* parent = nullptr);

    void start();
    void stop();
    bool isRecording() const { return recording_; }

signals:
    void recorded(const Binding& binding);
    void cancelled();

protected:
    bool event(QEvent* event) override;

private:
    void finish(const Binding& binding);

    bool recording_ = false;
    int wheel_ = 0;
    int wheelSideways_ = 0;
};
