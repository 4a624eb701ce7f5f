/*
 * Lists the offered font faces, each drawn in its own picture font at the widget's size. The list
 * is refilled when the installed fonts change, and the choice is kept by name. Faces are matched
 * by text without regard to case.
 */
#include "platform/FontComboBox.h"

#include "platform/FontFaces.h"

#include <QGuiApplication>
#include <QSignalBlocker>

FontComboBox::FontComboBox(QWidget* parent) : QComboBox(parent)
{
    setEditable(false);
    fill();
    // Fonts installed while the editor runs join the list; the choice stays.
    connect(qGuiApp, &QGuiApplication::fontDatabaseChanged, this, [this] {
        // Read before fill, because fill clears the list.
        const QString chosen = currentIndex() >= 0 ? currentText() : QString();
        // Signals are blocked so that the refill and reselection report no index change.
        const QSignalBlocker quiet(this);
        fill();
        setCurrentIndex(findText(chosen, Qt::MatchFixedString));
    });
}

void FontComboBox::fill()
{
    clear();
    for (const QString& face : OfferedFontFaces()) {
        addItem(face);
        QFont shown = PictureFont({face, 0, 0});
        shown.setPointSizeF(font().pointSizeF());
        setItemData(count() - 1, shown, Qt::FontRole);
    }
    // Filling always leaves nothing chosen.
    setCurrentIndex(-1);
}

QFont FontComboBox::currentFont() const
{
    QFont f;
    f.setFamilies({currentIndex() >= 0 ? currentText() : QString()});
    return f;
}

void FontComboBox::setCurrentFont(const QFont& font)
{
    // findText gives -1 for a missing family, which clears the choice.
    setCurrentIndex(findText(font.family(), Qt::MatchFixedString));
}
