/*
 * Makes the left panel's flat, fixed 46 by 30 glyph buttons, each named and with its hint.
 */
#include "app/NamedControls.h"

#include <QToolButton>

QToolButton* toolButton(QWidget* parent, const char* name, const QString& text, const QString& hint)
{
    auto* b = named(new QToolButton(parent), name);
    b->setText(text);
    b->setToolTip(hint);
    b->setAutoRaise(true);
    b->setFixedSize(46, 30);
    return b;
}
