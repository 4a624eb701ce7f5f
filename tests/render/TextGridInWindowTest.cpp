// Text and grid objects in the window: the selected text's layer follows its text,
// screen and saved file show the same pixels, and the colours reach the JPEG.
#include "app/MainWindowFixture.h"

#include "platform/FontComboBox.h"
#include "render/GridGeometry.h"
#include "render/TextPainting.h"

#include <QFontDatabase>
#include <QFontInfo>

#include <QComboBox>
#include <QMouseEvent>

namespace {

// Renders the view's whole bitmap area through the same paintInto path that partial repaints use,
// giving a full frame to compare parts against and bringing the painted text layer up to date
// before its size is read.
QImage paintWhole(TfrmLumacet_Main& window)
{
    QImage img(window.view()->bitmap().size(), QImage::Format_RGB32);
    window.view()->paintInto(img, img.rect());
    return img;
}

// Pixels that lean clearly towards a pure colour: its full channels stand 60 above its empty ones.
int countLeaning(const QImage& img, const QRect& area, QRgb colour)
{
    int n = 0;
    // Clipping the area to the image first lets probes reach past the picture's edge without
    // reading outside it.
    const QRect inside = area & img.rect();
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x) {
            const QRgb p = img.pixel(x, y);
            const int got[] = {qRed(p), qGreen(p), qBlue(p)}, wanted[] = {qRed(colour), qGreen(colour), qBlue(colour)};
            // high ends as the weakest channel the colour has full, low as the strongest channel
            // it lacks; for red (255, 0, 0) a pixel (200, 40, 30) gives high 200 and low 40, a
            // margin of 160, so it counts.
            int high = 255, low = 0;
            for (int i = 0; i < 3; ++i) {
                if (wanted[i])
                    high = std::min(high, got[i]);
                else
                    low = std::max(low, got[i]);
            }
            // The test is strict: a margin of exactly 60 is not counted.
            n += high - low > 60;
        }
    return n;
}

} // namespace

// While a text is selected its layer is resized to the measured text plus 7 pixels across and 2
// down at each paint; once deselected the layer keeps its size until the text is selected again.
TEST_F(MainWindowTest, SelectedTextLayerFollowsItsTextAndAnUnselectedOneWaits)
{
    SetNewTextDialogScript([](QString& text, bool&) {
        text = QStringLiteral("Follow me");
        return int(QDialog::Accepted);
    });
    open(writeJpeg(QStringLiteral("a.jpg"), 600, 400));
    click("SpBtn_Text");
    // The text is the only object, so it is item 0, and its layer is the first one.
    auto* text = static_cast<TImageText*>(window->objects().imageObjects().Items(0));
    Layer* layer = window->view()->layers().at(0);
    paintWhole(*window);
    const QSize extent = MeasureText({text->FFontName, text->FSize, text->FStyle}, text->FText);
    EXPECT_EQ(layer->location().size(), QSizeF(extent.width() + 7, extent.height() + 2));

    auto* sizes = control<QComboBox>("Combo_FontSize");
    // Editing the size box changes the selected text's size to 30; the paint below is what resizes
    // the layer.
    sizes->setEditText(QStringLiteral("30"));
    paintWhole(*window);
    const QSize larger = MeasureText({text->FFontName, 30, text->FStyle}, text->FText);
    EXPECT_GT(larger.width(), extent.width());
    EXPECT_EQ(layer->location().size(), QSizeF(larger.width() + 7, larger.height() + 2)) << "follows the new size";

    // Deselected, the layer keeps its size though the text changes, until it is selected again.
    window->objects().rubberBand()->setLocation(QRectF(20, 20, 10, 10));
    // A left press at (500, 350), well away from the text at (20, 20), clears the selection, as
    // the assertion below checks.
    QMouseEvent down(QEvent::MouseButtonPress, QPointF(500, 350), QPointF(500, 350), Qt::LeftButton, Qt::LeftButton,
                     Qt::NoModifier);
    QApplication::sendEvent(window->view(), &down);
    ASSERT_EQ(window->objects().selectedLayer(), nullptr);
    const QSizeF kept = layer->location().size();
    text->FText = QStringLiteral("A much longer text than before");
    paintWhole(*window);
    EXPECT_EQ(layer->location().size(), kept);
    // Painting still measured the longer text, so its width has grown past the kept layer, showing
    // that only the layer waits.
    EXPECT_GT(text->FTextWidth, kept.width());
    // Reselecting adopts the text's current measured size while its top-left corner stays where
    // the rubber band put it.
    window->objects().SelectObjectLayer(layer);
    EXPECT_EQ(layer->location().size(), QSizeF(text->FTextWidth, text->FTextHeight));
    EXPECT_EQ(layer->location().topLeft(), QPointF(20, 20));
}

// Painting any part of the view must give exactly the pixels of the same region in a full paint.
TEST_F(MainWindowTest, TextsAndGridsLandOnTheSamePixelsInAnyPartThatIsPainted)
{
    SetNewTextDialogScript([](QString& text, bool&) {
        text = QStringLiteral("Same pixels");
        return int(QDialog::Accepted);
    });
    open(writeJpeg(QStringLiteral("a.jpg"), 300, 200));
    click("SpBtn_Grid"); // the whole picture, letters down and numbers across
    // The outline colour is chosen before the first text is placed, so that text is outlined; the
    // second gets no outline and a white background instead.
    pickColor(control<ColorBox>("clrTextOutlineColor"), clBlue);
    click("SpBtn_Text");
    // Half-pixel positions make the texts' placement depend on rounding, which must agree between
    // whole and partial paints.
    window->objects().rubberBand()->setLocation(QRectF(QPointF(40.5, 60.5), QSizeF(10, 10)));
    pickColor(control<ColorBox>("clrTextOutlineColor"), clNone);
    pickColor(control<ColorBox>("clrTextBkColor"), clWhite);
    click("SpBtn_Text");
    window->objects().rubberBand()->setLocation(QRectF(QPointF(120.5, 130.5), QSizeF(10, 10)));
    window->objects().rubberBand()->setVisible(false);
    const QImage whole = paintWhole(*window);
    // Odd offsets, as a scrolled view gives, and a part that cuts through the labels and texts.
    for (const QRect part : {QRect(3, 5, 290, 190), QRect(47, 21, 101, 121)}) {
        QImage strip(part.size(), QImage::Format_RGB32);
        // paintInto draws the given region of the view with its top-left at the strip's origin, so
        // the strip matches a crop of the whole.
        window->view()->paintInto(strip, part);
        EXPECT_TRUE(testpics::samePixels(strip, whole.copy(part))) << part.x() << ", " << part.y();
    }
}

// After Apply, the grid and the outlined text are merged into the JPEG on disk and can be found by
// their colours.
TEST_F(MainWindowTest, AppliedTextAndGridAreInTheSavedFile)
{
    SetNewTextDialogScript([](QString& text, bool&) {
        text = QStringLiteral("HHHH");
        return int(QDialog::Accepted);
    });
    const QString file = path(QStringLiteral("white.jpg"));
    // A pure white picture means any coloured pixel found later was drawn by the grid or the text.
    PictureIO::saveJpeg(file, testpics::filled(600, 600, qRgb(255, 255, 255)));
    open(file);
    click("SpBtn_Grid"); // (0, 0, 600, 600), 6 x 6, letters down, numbers across
    pickColor(control<ColorBox>("clrGridLineColor"), clBlue);
    control<QComboBox>("cmbGridLineWidth")->setCurrentIndex(3);
    // Setting the index does not emit activated, which Qt raises only for user choices, so the
    // signal is emitted by hand; index 3 gives a line width of 4, as asserted below.
    Q_EMIT control<QComboBox>("cmbGridLineWidth")->activated(3);
    pickColor(control<ColorBox>("clrGridHeadingColor"), clLime);
    auto* grid = static_cast<TImageGrid*>(window->objects().imageObjects().Items(0));
    ASSERT_EQ(grid->FDimensions, 6);
    ASSERT_EQ(grid->FLineWidth, 4);

    pickColor(control<ColorBox>("clrTextColor"), clRed);
    pickColor(control<ColorBox>("clrTextOutlineColor"), clFuchsia);
    control<QComboBox>("Combo_FontSize")->setEditText(QStringLiteral("40"));
    click("SpBtn_Text");
    window->objects().rubberBand()->setLocation(QRectF(QPointF(210, 310), QSizeF(10, 10)));
    // The grid was added first, so the text is item 1.
    auto* text = static_cast<TImageText*>(window->objects().imageObjects().Items(1));
    ASSERT_EQ(text->FSize, 40);
    // Font and text are captured before Apply, after which the objects no longer exist.
    const TextFont font{text->FFontName, text->FSize, text->FStyle};
    const QString written = text->FText;
    click("btnApply"); // the objects are gone from here on

    const QImage saved = PictureIO::loadJpeg(file).picture;
    ASSERT_EQ(saved.size(), QSize(600, 600));
    // The layout is recomputed with the grid's size and heading settings to find where its labels
    // must lie.
    const GridLayout g = LayoutGrid(QRectF(0, 0, 600, 600), 6, 1, 2);
    const QRect textArea = SupersampledArea(font, QPoint(210, 310), written);
    const struct Probe {
        QRect area;
        QRgb colour;
        int atLeast;
        const char* what;
    } probes[] = {
        {QRect(250, 199, 20, 2), qRgb(0, 0, 255), 40, "row line at y = 200, 4 wide"},
        {QRect(399, 50, 2, 20), qRgb(0, 0, 255), 40, "column line at x = 400"},
        {QRect(110, 0, 80, 3), qRgb(0, 0, 255), 0, "no top border"},
        {QRect(0, 110, 3, 80), qRgb(0, 0, 255), 0, "no left border"},
        {QRect(g.rowLabels[0].at, QSize(40, 50)), qRgb(0, 255, 0), 40, "row label A, fill"},
        {QRect(g.columnLabels[4].at, QSize(40, 50)), qRgb(0, 255, 0), 40, "column label 5, fill"},
        {textArea, qRgb(255, 0, 0), 200, "text fill"},
        {textArea, qRgb(255, 0, 255), 20, "text outline"},
        {QRect(250, 250, 100, 40), qRgb(255, 0, 0), 0, "a bare cell"},
    };
    for (const Probe& p : probes) {
        const int found = countLeaning(saved, p.area, p.colour);
        // A threshold of 0 marks a probe where the colour must be absent altogether.
        if (p.atLeast > 0)
            EXPECT_GE(found, p.atLeast) << p.what;
        else
            EXPECT_EQ(found, 0) << p.what;
    }
    // Outline and fill blend at the glyph edges: magenta-leaning pixels surround the red ones.
    EXPECT_EQ(countLeaning(saved, QRect(0, 0, 600, 600), qRgb(255, 0, 255)),
              countLeaning(saved, textArea, qRgb(255, 0, 255)))
        << "no outline colour outside the text's area";
}

TEST_F(MainWindowTest, FontListFindsTheDefaultArialAndNoUnknownFace)
{
    // The test needs Arial either installed or given a metric substitute.
    if (MetricSubstitute(QStringLiteral("Arial")).isEmpty() && !QFontDatabase::families().contains(QStringLiteral("Arial")))
        GTEST_SKIP() << "needs fonts-liberation";
    SetNewTextDialogScript([](QString& text, bool&) {
        text = QStringLiteral("Default face");
        return int(QDialog::Accepted);
    });
    open(writeJpeg(QStringLiteral("a.jpg"), 400, 300));
    auto* fonts = control<FontComboBox>("JvFontCombo");
    EXPECT_EQ(fonts->currentText(), QStringLiteral("Arial")) << "the default face is offered and chosen";
    for (const char* face : {"Times New Roman", "Courier New"})
        EXPECT_GE(fonts->findText(QLatin1String(face)), 0) << face;
    click("SpBtn_Text");
    auto* text = static_cast<TImageText*>(window->objects().imageObjects().Items(0));
    EXPECT_EQ(text->FFontName, QStringLiteral("Arial"));
    // Asking for Arial must draw in its metric substitute.
    EXPECT_EQ(QFontInfo(PictureFont({text->FFontName, 12, 0})).family(), MetricSubstitute(QStringLiteral("Arial")));

    // A face neither installed nor stood in for leaves the list without a choice; the
    // object keeps its name and picking a face later replaces it.
    text->FFontName = QStringLiteral("No Such Face Anywhere");
    window->objects().SelectObjectLayer(nullptr);
    // Deselecting and then reselecting makes the font list reload from the object's face name.
    window->objects().SelectObjectLayer(window->view()->layers().at(0));
    // Index -1 means the list shows no entry.
    EXPECT_EQ(fonts->currentIndex(), -1);
    EXPECT_EQ(text->FFontName, QStringLiteral("No Such Face Anywhere"));
    // Choosing an entry writes that face into the selected text.
    fonts->setCurrentIndex(fonts->findText(QStringLiteral("Courier New")));
    EXPECT_EQ(text->FFontName, QStringLiteral("Courier New"));
}
