#pragma once

#include <QObject>
#include <QPointer>

// A weak reference to a delegate or data source given as an interface pointer. When the object
// behind the interface is a QObject, the reference empties itself when that object is destroyed;
// otherwise the object must outlive the holder (or be reset before it goes).
template <class T>
class WeakDelegate {
public:
    WeakDelegate() = default;
    WeakDelegate(T* object) { reset(object); }  // NOLINT: implicit on purpose

    void reset(T* object) {
        object_ = object;
        guard_ = dynamic_cast<QObject*>(object);
        guarded_ = !guard_.isNull();
    }
    T* get() const { return guarded_ && guard_.isNull() ? nullptr : object_; }
    T* operator->() const { return get(); }
    explicit operator bool() const { return get() != nullptr; }

private:
    T* object_ = nullptr;
    QPointer<QObject> guard_;
    bool guarded_ = false;
};
