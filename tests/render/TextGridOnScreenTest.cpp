// Not run by default: places texts (plain, on a background, outlined) and a grid with
// both headings in the real main window, the last text selected, and saves a picture
// of the window to $LUMACET_SHOWCASE for a person to look at (run it under Xvfb with
// LUMACET_TEST_PLATFORM=xcb).
#include "app/MainWindowFixture.h"

#include <QComboBox>

TEST_F(MainWindowTest, DISABLED_TextsAndGridOnScreen)
{
    const QString file = path(QStringLiteral("grey.jpg"));
    PictureIO::saveJpeg(file, testpics::filled(760, 600, qRgb(150, 160, 170)));
    open(file);
    window->resize(1064, 733);
    click("SpBtn_Grid");
    control<QComboBox>("cmbGridDimensions")->setCurrentIndex(7);
    Q_EMIT control<QComboBox>("cmbGridDimensions")->activated(7);
    QString next;
    SetNewTextDialogScript([&next](QString& text, bool&) {
        text = next;
        return int(QDialog::Accepted);
    });
    auto* sizes = control<QComboBox>("Combo_FontSize");
    const struct {
        const char* text;
        const char* size;
        TColor background, outline;
        QPointF at;
    } texts[] = {{"Plain 14", "14", clNone, clNone, {100, 80}},
                 {"Background 20", "20", clNavy, clNone, {100, 160}},
                 {"Outlined 28", "28", clNone, clBlack, {100, 260}},
                 {"Outlined 40", "40", clNone, clRed, {100, 380}}};
    for (const auto& t : texts) {
        window->objects().SelectObjectLayer(nullptr); // the colour boxes would change the selected text
        pickColor(control<ColorBox>("clrTextBkColor"), t.background);
        pickColor(control<ColorBox>("clrTextOutlineColor"), t.outline);
        sizes->setEditText(QLatin1String(t.size));
        next = QLatin1String(t.text);
        click("SpBtn_Text");
        window->objects().rubberBand()->setLocation(QRectF(t.at, QSizeF(10, 10)));
    }
    QApplication::processEvents();
    QApplication::processEvents();
    EXPECT_GT(window->objects().rubberBand()->location().width(), 100) << "the selected text's frame fits its text";
    const QString out = qEnvironmentVariable("LUMACET_SHOWCASE", dir.filePath(QStringLiteral("texts.png")));
    ASSERT_TRUE(window->grab().save(out));
}
