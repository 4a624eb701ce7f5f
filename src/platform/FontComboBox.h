#pragma once
// The font list of the text tab: the installed families and the common Windows
// face names that an installed family stands in for, sorted, each shown in its own
// face. A fixed list; a name it does not hold leaves it without a choice.
#include <QComboBox>
#include <QFont>

class FontComboBox : public QComboBox {
    Q_OBJECT
public:
    explicit FontComboBox(QWidget* parent = nullptr);

    // The chosen face as a font (empty family when nothing is chosen), and the
    // choice of the item named like the font's family (none when it is missing).
    QFont currentFont() const;
    void setCurrentFont(const QFont& font);

private:
    void fill();
};
