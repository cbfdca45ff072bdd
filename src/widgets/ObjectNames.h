#pragma once

#include <QLatin1String>

// Gives a control its design name as objectName where it is made:
// `auto* box = Named(new QCheckBox(...), "UpdateCB");`
template <class Widget> Widget* Named(Widget* widget, const char* name) {
    widget->setObjectName(QLatin1String(name));
    return widget;
}
