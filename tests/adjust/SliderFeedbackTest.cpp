// Slider feedback on large pictures in the real main window: rows in sight
// first, the rest in the background, and every saved pixel the whole derive.
#include "app/MainWindowFixture.h"

#include "adjust/ColorAdjustment.h"
#include "adjust/PartialDerive.h"
#include "platform/PictureIO.h"

#include <QScrollArea>
#include <QScrollBar>
#include <QSlider>

namespace {

QImage WholeDerive(const QImage& work, int b, int c, int s)
{
    QImage out;
    DeriveAdjustedPicture(work, out, b, c, s);
    return out;
}

// Workers held: rows stay pending until something asks for them.
class SliderFeedbackTest : public MainWindowTest {
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        adjust::PartialDerive::HoldWorkers(true);
    }
    void TearDown() override
    {
        adjust::PartialDerive::HoldWorkers(false);
        MainWindowTest::TearDown();
    }
    // Larger than a megapixel and than the window's picture area.
    void openLarge() { open(writeJpeg(QStringLiteral("large.jpg"), 1200, 2400)); }
};

TEST_F(SliderFeedbackTest, SaveDuringABackgroundPassWritesTheWholeDerive)
{
    openLarge();
    const QImage work = window->document().workBitmap();
    control<QSlider>("tbBrightness")->setValue(25);
    control<QSlider>("tbContrast")->setValue(15);
    control<QSlider>("tbSaturation")->setValue(-35);
    const QImage expected = WholeDerive(work, 25, 15, -35);
    const QRect seen = window->view()->visiblePictureRect();
    ASSERT_FALSE(seen.isEmpty());
    ASSERT_LT(seen.height(), work.height());
    EXPECT_EQ(window->view()->bitmap().copy(seen), expected.copy(seen)) << "the rows in sight are shown at once";
    ASSERT_FALSE(window->adjustments().partialDerive().complete()) << "the rest is left to the background";

    click("btnApply");
    EXPECT_TRUE(window->adjustments().partialDerive().complete());
    EXPECT_EQ(window->view()->bitmap(), expected);
    const QImage saved = PictureIO::loadJpeg(path(QStringLiteral("large.jpg"))).picture;
    const QImage encodedWhole = PictureIO::decodeJpeg(PictureIO::encodeJpeg(expected), QStringLiteral("whole")).picture;
    EXPECT_EQ(saved, encodedWhole);
}

TEST_F(SliderFeedbackTest, ScrollingShowsDerivedPixels)
{
    openLarge();
    const QImage work = window->document().workBitmap();
    control<QSlider>("tbBrightness")->setValue(-40);
    const QImage expected = WholeDerive(work, -40, 0, 0);
    auto* scroll = control<QScrollArea>("ScrollBox1");
    scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
    QApplication::processEvents();
    const QRect seen = window->view()->visiblePictureRect();
    ASSERT_EQ(seen.bottom(), work.height() - 1);
    const QImage screen = window->view()->grab(seen).toImage().convertToFormat(QImage::Format_RGB32);
    EXPECT_EQ(screen, expected.copy(seen));
    EXPECT_FALSE(window->adjustments().partialDerive().complete()) << "rows never in sight are still left to the background";
}

TEST_F(SliderFeedbackTest, ZoomedOutViewIsDrawnFromTheWholeDerive)
{
    openLarge();
    const QImage work = window->document().workBitmap();
    window->view()->setScale(0.5); // shows more rows than are in sight at actual size
    control<QSlider>("tbBrightness")->setValue(-40);
    window->view()->grab(); // the reduced copy is made from every pixel, derived or not
    EXPECT_TRUE(window->adjustments().partialDerive().complete());
    EXPECT_EQ(window->view()->bitmap(), WholeDerive(work, -40, 0, 0));
}

TEST_F(SliderFeedbackTest, RotationWithEverySliderAt0SharesTheWorkingPicture)
{
    openLarge();
    click("btnRotateLeft");
    EXPECT_EQ(window->view()->bitmap().constBits(), window->document().workBitmap().constBits());
    EXPECT_EQ(window->view()->bitmap().size(), QSize(2400, 1200));
}

// While dragging, a report that lands on the values already shown derives nothing.
TEST_F(MainWindowTest, AReportEqualToTheLastDerivesNothing)
{
    open(writeJpeg(QStringLiteral("a.jpg"), 50, 40));
    const QImage work = window->document().workBitmap();
    auto* brightness = control<QSlider>("tbBrightness");
    brightness->setSliderDown(true);
    brightness->setValue(10);
    QApplication::processEvents();
    const qint64 shown = window->view()->bitmap().cacheKey();
    struct Step {
        int firstValue, lastValue;
        bool derives;
    };
    for (const Step& step : {Step{20, 10, false}, Step{30, 35, true}}) {
        const qint64 before = window->view()->bitmap().cacheKey();
        brightness->setValue(step.firstValue);
        brightness->setValue(step.lastValue);
        QApplication::processEvents();
        EXPECT_EQ(window->view()->bitmap().cacheKey() != before, step.derives) << step.lastValue;
        EXPECT_EQ(window->view()->bitmap(), WholeDerive(work, step.lastValue, 0, 0));
    }
    EXPECT_NE(window->view()->bitmap().cacheKey(), shown);
    brightness->setSliderDown(false);
}

} // namespace
