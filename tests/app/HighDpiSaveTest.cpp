// On a scaled screen the mouse still lands on the picture pixels it points at, and
// the saved picture is the one a screen at scale 1 gives. CTest runs this once per
// scale (LUMACET_TEST_SCALE); the run at scale 1 leaves its file at
// LUMACET_HIDPI_REFERENCE for the others to match.
#include "app/MainWindowFixture.h"

#include <QDialog>
#include <QFile>
#include <QTest>
#include <QWindow>

namespace {
void dragBy(QWidget* view, QPoint from, QPoint by)
{
    QTest::mousePress(view, Qt::LeftButton, Qt::NoModifier, from);
    // In steps, as a hand moves: each step must follow the mouse, not only the last.
    for (int step = 1; step <= 4; ++step)
        QTest::mouseMove(view, from + by * step / 4);
    QTest::mouseRelease(view, Qt::LeftButton, Qt::NoModifier, from + by);
}
} // namespace

TEST_F(MainWindowTest, HighDpiSaveKeepsPicturePixels)
{
    const double scale = qEnvironmentVariable("LUMACET_TEST_SCALE", QStringLiteral("1")).toDouble();
    const QString file = path(QStringLiteral("grey.jpg"));
    PictureIO::saveJpeg(file, testpics::filled(300, 200, qRgb(128, 128, 128)));
    SetNewTextDialogScript([](QString& text, bool&) {
        text = QStringLiteral("Hi there");
        return int(QDialog::Accepted);
    });
    open(file);
    // The offscreen screen is small once scaled; the window keeps its designed size.
    window->resize(1064, 733);
    QApplication::processEvents();
    ASSERT_DOUBLE_EQ(window->windowHandle()->devicePixelRatio(), scale) << "the screen scale did not take";
    QWidget* view = window->view();

    // A rectangle, dragged by its inside.
    pickColor(control<ColorBox>("ColorBox_BoxFill"), clRed);
    click("SpBtn_ClosedBox");
    Layer* box = window->objects().selectedLayer();
    ASSERT_NE(box, nullptr);
    const QRectF boxStart = box->location();
    dragBy(view, boxStart.center().toPoint(), QPoint(100, 60));
    EXPECT_EQ(box->location(), boxStart.translated(100, 60));

    // An ellipse, grown by its bottom-right handle.
    pickColor(control<ColorBox>("ColorBox_CircleFill"), clBlue);
    click("SpBtn_ClosedCircle");
    Layer* circle = window->objects().selectedLayer();
    ASSERT_NE(circle, nullptr);
    const QRectF circleStart = circle->location();
    dragBy(view, circleStart.bottomRight().toPoint() - QPoint(1, 1), QPoint(30, 20));
    EXPECT_EQ(circle->location(), circleStart.adjusted(0, 0, 30, 20));

    // A text label, moved below the ellipse.
    click("SpBtn_Text");
    Layer* text = window->objects().selectedLayer();
    ASSERT_NE(text, nullptr);
    const QRectF textStart = text->location();
    dragBy(view, textStart.center().toPoint(), QPoint(20, 150));
    EXPECT_EQ(text->location(), textStart.translated(20, 150));

    // A click on the rectangle selects it.
    const QPoint onBox = box->location().center().toPoint();
    QTest::mouseClick(view, Qt::LeftButton, Qt::NoModifier, onBox);
    EXPECT_EQ(window->objects().selectedLayer(), box);

    const QRectF boxAt = box->location(), circleAt = circle->location();
    click("btnApply");
    const QImage saved = PictureIO::loadJpeg(file).picture;
    ASSERT_EQ(saved.size(), QSize(300, 200));
    struct Probe {
        QPoint at;
        QRgb colour;
        const char* what;
    };
    const Probe probes[] = {
        {boxAt.center().toPoint(), qRgb(255, 0, 0), "rectangle"},
        {circleAt.center().toPoint(), qRgb(0, 0, 255), "ellipse"},
        {boxAt.bottomRight().toPoint() + QPoint(6, 6), qRgb(128, 128, 128), "beside the rectangle"},
    };
    for (const Probe& p : probes) {
        const QRgb got = saved.pixel(p.at);
        EXPECT_NEAR(qRed(got), qRed(p.colour), 40) << p.what;
        EXPECT_NEAR(qGreen(got), qGreen(p.colour), 40) << p.what;
        EXPECT_NEAR(qBlue(got), qBlue(p.colour), 40) << p.what;
    }

    const QString reference = qEnvironmentVariable("LUMACET_HIDPI_REFERENCE");
    if (reference.isEmpty())
        return; // run alone: the checks above are all there is
    if (scale == 1.0) {
        QFile::remove(reference);
        ASSERT_TRUE(QFile::copy(file, reference));
        return;
    }
    ASSERT_TRUE(QFile::exists(reference)) << "the run at scale 1 leaves the reference";
    const QImage want = PictureIO::loadJpeg(reference).picture;
    EXPECT_TRUE(testpics::samePixels(saved, want)) << "the saved picture differs from the one saved at scale 1";
}
