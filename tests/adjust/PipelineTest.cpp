// The sliders, step buttons and rotate buttons on the real main window.
#include "app/MainWindowFixture.h"

#include "adjust/ColorAdjustment.h"
#include "adjust/RotateCrop.h"

#include <QLabel>
#include <QLineEdit>
#include <QSlider>

namespace {
// What the displayed picture must be: the working picture adjusted with the three positions.
QImage expectedShown(const QImage& work, int b, int c, int s)
{
    // The adjustment runs on a 24-bit copy, converted back to 32-bit afterwards. The reference
    // therefore has the view's format with full alpha, and the working picture itself is left as
    // it was.
    QImage copy = work.convertToFormat(QImage::Format_RGB888);
    ApplyColorAdjustment(copy, b, c, s);
    return copy.convertToFormat(QImage::Format_RGB32);
}
} // namespace

TEST_F(MainWindowTest, SliderMovesDeriveThePictureAndTheLabel)
{
    open(writeJpeg(QStringLiteral("a.jpg"), 50, 40));
    const QImage work = window->document().workBitmap();
    auto* brightness = control<QSlider>("tbBrightness");
    auto* contrast = control<QSlider>("tbContrast");
    auto* saturation = control<QSlider>("tbSaturation");
    brightness->setValue(-15);
    contrast->setValue(30);
    saturation->setValue(60);
    EXPECT_EQ(control<QLabel>("lblBrightness")->text(), QStringLiteral("Brightness: -15"));
    EXPECT_EQ(control<QLabel>("lblContrast")->text(), QStringLiteral("Contrast: 30"));
    EXPECT_EQ(control<QLabel>("lblSaturation")->text(), QStringLiteral("Saturation: 60"));
    EXPECT_TRUE(testpics::samePixels(window->view()->bitmap(), expectedShown(work, -15, 30, 60)));
    EXPECT_TRUE(applyEnabled());
    // Slider moves alone must not count as changes to the document, even though they enable Apply.
    EXPECT_EQ(window->document().changeCounter(), 0);
    // Equal cache keys show the working picture was neither detached nor replaced while three
    // derives ran.
    EXPECT_EQ(window->document().workBitmap().cacheKey(), work.cacheKey()) << "a slider never writes the working picture";

    // Back to 0: exactly the working colours again, nothing compounded.
    brightness->setValue(0);
    // Each derive starts from the working picture. If a derive had been taken from the previous
    // result, the colours at zero would differ from the working colours here.
    contrast->setValue(0);
    saturation->setValue(0);
    EXPECT_TRUE(testpics::samePixels(window->view()->bitmap(), work));
    // The alpha check catches a derive that leaves the padding byte of the 32-bit format unset.
    EXPECT_EQ(qAlpha(window->view()->bitmap().pixel(3, 3)), 255);
}

TEST_F(MainWindowTest, StepButtonsMoveByFiveAndStopAtTheBounds)
{
    open(writeJpeg(QStringLiteral("a.jpg")));
    auto* brightness = control<QSlider>("tbBrightness");
    auto* contrast = control<QSlider>("tbContrast");
    // From 98, one step of five would reach 103, so the value must be clamped to the slider's
    // maximum of 100.
    brightness->setValue(98);
    click("btnBrightnessUp");
    EXPECT_EQ(brightness->value(), 100);
    EXPECT_EQ(control<QLabel>("lblBrightness")->text(), QStringLiteral("Brightness: 100"));
    // At the bound nothing changes and nothing is derived again.
    const qint64 shown = window->view()->bitmap().cacheKey();
    click("btnBrightnessUp");
    EXPECT_EQ(window->view()->bitmap().cacheKey(), shown);
    // From -97, a step down would give -102, which is clamped to -100 the same way.
    contrast->setValue(-97);
    click("btnContrastDown");
    EXPECT_EQ(contrast->value(), -100);

    auto* saturation = control<QSlider>("tbSaturation");
    // Twenty steps of five span 100 levels, and the label must follow the final value.
    for (int i = 0; i < 20; ++i)
        click("btnSaturationUp");
    EXPECT_EQ(saturation->value(), 100);
    EXPECT_EQ(control<QLabel>("lblSaturation")->text(), QStringLiteral("Saturation: 100"));
}

TEST_F(MainWindowTest, RotationsGiveBackTheWorkingPictureAndResizeTheView)
{
    open(writeJpeg(QStringLiteral("a.jpg"), 60, 30));
    // A copy is kept because each rotation replaces the document's working picture.
    const QImage work = window->document().workBitmap().copy();
    // Turning a 60 by 30 picture swaps its sides: the view becomes 30 by 60, and the width field
    // shows 30.
    click("btnRotateLeft");
    EXPECT_EQ(window->view()->size(), QSize(30, 60));
    EXPECT_EQ(control<QLineEdit>("Edit_ImageWidth")->text(), QStringLiteral("30"));
    click("btnRotateRight");
    EXPECT_TRUE(testpics::samePixels(window->document().workBitmap(), work));
    // Four quarter turns make a full turn, so after the earlier left and right pair the picture
    // and view size are back to 60 by 30.
    for (int i = 0; i < 4; ++i)
        click("btnRotateRight");
    EXPECT_TRUE(testpics::samePixels(window->document().workBitmap(), work));
    EXPECT_EQ(window->view()->size(), QSize(60, 30));
    EXPECT_TRUE(applyEnabled());
    EXPECT_EQ(window->document().changeCounter(), 0);
}

TEST_F(MainWindowTest, RotatingWhileAdjustedNeverAdjustsTwice)
{
    open(writeJpeg(QStringLiteral("a.jpg"), 40, 24));
    control<QSlider>("tbBrightness")->setValue(40);
    control<QSlider>("tbSaturation")->setValue(-30);
    QImage shownBefore = window->view()->bitmap().copy();
    click("btnRotateLeft");
    // Turning the adjusted picture that was shown gives one reference. The second check compares
    // the view with a single adjustment of the turned working picture, so a view adjusted twice
    // fails.
    RotatePicture(shownBefore, 90);
    EXPECT_TRUE(testpics::samePixels(window->view()->bitmap(), shownBefore));
    EXPECT_TRUE(testpics::samePixels(window->view()->bitmap(), expectedShown(window->document().workBitmap(), 40, 0, -30)));
}

TEST_F(MainWindowTest, AdjustmentsWorkWithoutAPicture)
{
    // Opened without a file, the step and rotate buttons must leave the view empty.
    open();
    click("btnBrightnessUp");
    click("btnRotateLeft");
    EXPECT_TRUE(window->view()->bitmap().isNull());
    EXPECT_TRUE(boxes.empty());
    EXPECT_TRUE(applyEnabled());
}

TEST_F(MainWindowTest, AfterApplyASliderMoveKeepsTheMergedPicture)
{
    const QString file = writeJpeg(QStringLiteral("a.jpg"), 400, 300);
    open(file);
    click("SpBtn_ClosedBox");
    const QPointF inside = window->objects().selectedLayer()->location().center();
    // Apply merges the rectangle into the working picture. The later derive from the working
    // picture must then still contain it.
    click("btnApply");
    const QRgb merged = window->view()->bitmap().pixel(inside.toPoint());
    control<QSlider>("tbContrast")->setValue(1);
    // Returning to 0 forces a fresh derive from the working picture rather than reusing the shown
    // bitmap.
    control<QSlider>("tbContrast")->setValue(0);
    EXPECT_EQ(window->view()->bitmap().pixel(inside.toPoint()), merged)
        << "the merged rectangle survives a later slider move";
}

TEST_F(MainWindowTest, DeleteKeepsApplyWhileAnAdjustmentIsUnsaved)
{
    open(writeJpeg(QStringLiteral("a.jpg"), 300, 200));
    click("SpBtn_ArrowUR");
    click("btnBrightnessUp");
    // Queued before the click, so the question asked by Delete is answered Yes.
    answers = {msg::Yes};
    click("Btn_DeleteObject");
    EXPECT_EQ(window->document().changeCounter(), 0);
    EXPECT_TRUE(applyEnabled());
}

TEST_F(MainWindowTest, CropKeepsTheFixedRectangleOfTheWorkingPicture)
{
    open(writeJpeg(QStringLiteral("a.jpg"), 300, 250));
    const QImage work = window->document().workBitmap().copy();
    click("btnCrop");
    // 181 is the inclusive span from 20 to 200 (200 - 20 + 1), which the two corner pixels check.
    ASSERT_EQ(window->document().workBitmap().size(), QSize(181, 181));
    EXPECT_EQ(window->document().workBitmap().pixel(0, 0), work.pixel(20, 20));
    EXPECT_EQ(window->document().workBitmap().pixel(180, 180), work.pixel(200, 200));
    EXPECT_EQ(window->view()->size(), QSize(181, 181));
    EXPECT_TRUE(applyEnabled());
}

TEST_F(MainWindowTest, DraggedSliderDerivesOnceWithTheLatestPosition)
{
    open(writeJpeg(QStringLiteral("a.jpg"), 50, 40));
    const QImage work = window->document().workBitmap();
    auto* brightness = control<QSlider>("tbBrightness");
    // Holding the thumb down marks the following reports as a drag.
    brightness->setSliderDown(true);
    brightness->setValue(10);
    brightness->setValue(35);
    // Reports that arrive while the thumb is dragged are not queued one by one.
    EXPECT_TRUE(testpics::samePixels(window->view()->bitmap(), work));
    EXPECT_EQ(control<QLabel>("lblBrightness")->text(), QStringLiteral("Brightness: 35"));
    // Only now does the deferred derive run, once, with the latest position of 35.
    QApplication::processEvents();
    EXPECT_TRUE(testpics::samePixels(window->view()->bitmap(), expectedShown(work, 35, 0, 0)));
    EXPECT_TRUE(applyEnabled()) << "enabled by the derive that succeeded";
    // The thumb is released so the window does not stay in the dragging state.
    brightness->setSliderDown(false);
}
