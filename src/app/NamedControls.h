#pragma once
// Every control carries the name the rest of the program and the tests know it by.
#include <QString>

class QToolButton;
class QWidget;

template <class T>
T* named(T* widget, const char* name)
{
    widget->setObjectName(QLatin1String(name));
    return widget;
}

// A flat glyph button of the left panel, with its hint.
QToolButton* toolButton(QWidget* parent, const char* name, const QString& text, const QString& hint);
