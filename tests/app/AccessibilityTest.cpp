// Glyph buttons say what they make; the keyboard reaches every control in reading order.
#include "app/MainWindowFixture.h"

#include <QAccessible>
#include <QAbstractItemView>
#include <QSlider>
#include <QTest>

#include <set>

TEST_F(MainWindowTest, GlyphButtonsSayWhatTheyMake)
{
    open();
    // What each button's spoken name must mention, so that two entries cannot be swapped.
    struct Case {
        const char* name;
        QStringList words;
    };
    const Case cases[] = {
        {"SpBtn_ArrowUR", {"arrow", "up", "right"}},   {"SpBtn_ArrowUL", {"arrow", "up", "left"}},
        {"SpBtn_ArrowDL", {"arrow", "down", "left"}},  {"SpBtn_ArrowDR", {"arrow", "down", "right"}},
        {"SpBtn_LineHorz", {"horizontal", "line"}},    {"SpBtn_LineVert", {"vertical", "line"}},
        {"SpBtn_LineUp", {"line", "rising"}},          {"SpBtn_LineDown", {"line", "falling"}},
        {"SpBtn_OpenBox", {"open", "rectangle"}},      {"SpBtn_ClosedBox", {"filled", "rectangle"}},
        {"SpBtn_OpenCircle", {"open", "ellipse"}},     {"SpBtn_ClosedCircle", {"filled", "ellipse"}},
        {"SpBtn_Text", {"new", "text"}},               {"SpBtn_Grid", {"new", "grid"}},
        {"SpBtn_PixelateRegion", {"new", "pixelates"}}, {"SpBtn_BlurRegion", {"new", "blurs"}},
        {"Btn_MoveToFront", {"front"}},                {"Btn_MoveToBack", {"back"}},
        {"btnRotateLeft", {"rotate", "left"}},         {"btnRotateRight", {"rotate", "right"}},
        {"btnBrightnessDown", {"brightness", "down"}}, {"btnBrightnessUp", {"brightness", "up"}},
        {"btnContrastDown", {"contrast", "down"}},     {"btnContrastUp", {"contrast", "up"}},
        {"btnSaturationDown", {"saturation", "down"}}, {"btnSaturationUp", {"saturation", "up"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto* button = control<QAbstractButton>(c.name);
        EXPECT_FALSE(button->toolTip().isEmpty());
        // What a screen reader is given, through the accessibility interface.
        QAccessibleInterface* spoken = QAccessible::queryAccessibleInterface(button);
        ASSERT_NE(spoken, nullptr);
        const QString name = spoken->text(QAccessible::Name);
        for (const QString& word : c.words)
            EXPECT_TRUE(name.contains(word, Qt::CaseInsensitive)) << name.toStdString() << " lacks " << word.toStdString();
        EXPECT_NE(name, button->text()) << "the glyph itself is no name";
    }
    // Any button showing a glyph rather than a word, today's or a later one, is described,
    // and no two buttons share a spoken name.
    std::set<QString> names;
    for (QAbstractButton* button : window->findChildren<QAbstractButton*>()) {
        if (!button->isVisibleTo(window.get()) || button->objectName().isEmpty())
            continue;
        const QString name = QAccessible::queryAccessibleInterface(button)->text(QAccessible::Name);
        EXPECT_TRUE(names.insert(name).second) << "spoken name used twice: " << name.toStdString();
        const QString caption = button->text();
        const bool glyphOnly = caption.size() <= 1 || std::none_of(caption.begin(), caption.end(), [](QChar ch) {
            return ch.isLetter();
        });
        if (glyphOnly) {
            EXPECT_FALSE(button->toolTip().isEmpty()) << button->objectName().toStdString();
            EXPECT_FALSE(button->accessibleName().isEmpty()) << button->objectName().toStdString();
        }
    }
}

TEST_F(MainWindowTest, TabReachesEveryControlInReadingOrder)
{
    open(writeJpeg(QStringLiteral("a.jpg"))); // the creation buttons are enabled
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    QWidget* start = control("SpBtn_ArrowUR");
    start->setFocus();
    ASSERT_EQ(QApplication::focusWidget(), start);

    std::vector<QWidget*> visited{start};
    for (int i = 0; i < 300; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QWidget* now = QApplication::focusWidget();
        ASSERT_NE(now, nullptr);
        if (now == start)
            break;
        visited.push_back(now);
    }
    ASSERT_EQ(QApplication::focusWidget(), start) << "Tab never came back round";
    const auto indexOf = [&](const QWidget* w) {
        return int(std::find(visited.begin(), visited.end(), w) - visited.begin());
    };

    // Every control a user can work in the left panel, the gallery and the bottom row is reached.
    QWidget* const panels[] = {control("Panel_Controls"), control("pnlObjects"), control("sPanel1")};
    std::vector<QWidget*> operable;
    for (QWidget* panel : panels)
        for (QWidget* w : panel->findChildren<QWidget*>())
            if (w->isVisibleTo(window.get()) && w->isEnabled()
                && (qobject_cast<QAbstractButton*>(w) || qobject_cast<QSlider*>(w) || qobject_cast<QAbstractItemView*>(w)))
                operable.push_back(w);
    ASSERT_GT(operable.size(), 20u);
    for (QWidget* w : operable)
        EXPECT_LT(indexOf(w), int(visited.size())) << w->objectName().toStdString() << " is not reached by Tab";

    // Left panel in reading order (rows top to bottom, left to right in a row), then the
    // gallery, then the bottom row left to right.
    const auto box = [&](const QWidget* w) { return QRect(w->mapTo(window.get(), QPoint(0, 0)), w->size()); };
    std::vector<QWidget*> left;
    for (QWidget* w : visited)
        if (panels[0]->isAncestorOf(w))
            left.push_back(w);
    for (size_t i = 1; i < left.size(); ++i) {
        const QRect a = box(left[i - 1]), b = box(left[i]);
        const bool nextRow = b.top() > a.center().y();
        const bool sameRowFurtherRight = b.top() <= a.bottom() && b.bottom() >= a.top() && b.left() > a.left();
        EXPECT_TRUE(nextRow || sameRowFurtherRight)
            << left[i - 1]->objectName().toStdString() << " then " << left[i]->objectName().toStdString();
    }
    const int lastLeft = indexOf(left.back());
    const int gallery = indexOf(control("ImageEnMView1"));
    EXPECT_LT(lastLeft, gallery);
    EXPECT_LT(gallery, indexOf(control("btnOK")));
    EXPECT_LT(indexOf(control("btnOK")), indexOf(control("btnCancel")));
}
