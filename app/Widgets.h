#pragma once
// What the windows are built with: controls that carry their names, and controls that keep
// their place while hidden.

#include <QSizePolicy>
#include <QString>
#include <utility>

namespace varnelo {

// A new T made of args, with name as its objectName.
template <class T, class... Args>
T* Named(const char* name, Args&&... args) {
    auto* object = new T(std::forward<Args>(args)...);
    object->setObjectName(QString::fromLatin1(name));
    return object;
}

// Hidden, the widget keeps its place, so that showing it moves nothing.
template <class W>
W* KeepsPlace(W* widget) {
    QSizePolicy policy = widget->sizePolicy();
    policy.setRetainSizeWhenHidden(true);
    widget->setSizePolicy(policy);
    return widget;
}

}  // namespace varnelo
