#include "app/HighDpi.h"

#include <QFont>
#include <QGuiApplication>

void UseScaleIndependentTextHinting()
{
    // Every QFont a painter builds resolves what it leaves open against the
    // application's font, so this reaches the text painters without their knowing.
    QFont font = QGuiApplication::font();
    font.setHintingPreference(QFont::PreferVerticalHinting);
    QGuiApplication::setFont(font);
}
