// Slider feedback on large pictures in the real main window: rows in sight
// first, the rest in the background, and every saved pixel the whole derive.
#include "app/MainWindowFixture.h"

#include "adjust/ColorAdjustment.h"
#include "adjust/PartialDerive.h"
#include "adjust/DerivePipeline.h"
#include "adjust/ReducedPreview.h"
#include "platform/PictureIO.h"
#include "zoom/ReducedPicture.h"

#include <QAction>
#include <QDeadlineTimer>
#include <QFile>

#include <QScrollArea>
#include <QScrollBar>
#include <QSlider>

#include <functional>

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
    void fit() { menu("mnuFitToWindow"); }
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

TEST_F(SliderFeedbackTest, ZoomedOutViewShowsThePreviewWithoutWaitingForTheWholeDerive)
{
    openLarge();
    const QImage work = window->document().workBitmap();
    fit();
    const double scale = window->view()->scale();
    ASSERT_LT(scale, 1);
    control<QSlider>("tbBrightness")->setValue(-40);
    control<QSlider>("tbSaturation")->setValue(30);
    const QImage screen = window->view()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    EXPECT_FALSE(window->adjustments().partialDerive().complete()) << "the paint derived nothing of the whole picture";
    const QImage preview = WholeDerive(zoom::ReducePicture(work, scale), -40, 0, 30);
    EXPECT_EQ(window->view()->reduced(), preview);
    EXPECT_EQ(screen.copy(QRect(QPoint(0, 0), preview.size())), preview);

    click("btnApply"); // the save derives the whole picture, exactly
    EXPECT_TRUE(window->adjustments().partialDerive().complete());
    const QImage saved = PictureIO::loadJpeg(path(QStringLiteral("large.jpg"))).picture;
    const QImage encodedWhole =
        PictureIO::decodeJpeg(PictureIO::encodeJpeg(WholeDerive(work, -40, 0, 30)), QStringLiteral("whole")).picture;
    EXPECT_EQ(saved, encodedWhole);
}

// With the workers running, the view shows the preview at once and the whole derive
// reduced once the background has derived every pixel; a report meanwhile starts over.
TEST_F(SliderFeedbackTest, OnceTheWholeDeriveIsReadyTheViewDrawsItReduced)
{
    adjust::PartialDerive::HoldWorkers(false);
    openLarge();
    const QImage work = window->document().workBitmap();
    fit();
    const double scale = window->view()->scale();
    const adjust::DerivePipeline& pipeline = window->adjustments().derivePipeline();
    for (const int brightness : {-40, 35}) {
        const int before = pipeline.exactCopiesShown();
        control<QSlider>("tbBrightness")->setValue(brightness);
        window->view()->grab();
        QDeadlineTimer deadline(20000);
        while (pipeline.exactCopiesShown() == before && !deadline.hasExpired())
            QApplication::processEvents(QEventLoop::AllEvents, 10);
        ASSERT_EQ(pipeline.exactCopiesShown(), before + 1) << brightness;
        const QImage exact = zoom::ReducePicture(WholeDerive(work, brightness, 0, 0), scale);
        EXPECT_EQ(window->view()->reduced(), exact) << brightness;
        const QImage screen = window->view()->grab().toImage().convertToFormat(QImage::Format_RGB32);
        EXPECT_EQ(screen.copy(QRect(QPoint(0, 0), exact.size())), exact) << brightness;
    }
    // Another zoom below actual size: the preview at once, then the exact copy again.
    const int before = pipeline.exactCopiesShown();
    menu("mnuZoomOut");
    const double smaller = window->view()->scale();
    ASSERT_LT(smaller, scale);
    window->view()->grab();
    QDeadlineTimer deadline(20000);
    while (pipeline.exactCopiesShown() == before && !deadline.hasExpired())
        QApplication::processEvents(QEventLoop::AllEvents, 10);
    EXPECT_EQ(window->view()->reduced(), zoom::ReducePicture(WholeDerive(work, 35, 0, 0), smaller));
}

// A report while the whole derive is being reduced: that copy, of the old values,
// is never shown; the view shows the new report's preview.
TEST_F(SliderFeedbackTest, AReportDropsTheExactCopyUnderWay)
{
    openLarge();
    const QImage work = window->document().workBitmap();
    fit();
    const double scale = window->view()->scale();
    const adjust::DerivePipeline& pipeline = window->adjustments().derivePipeline();
    control<QSlider>("tbContrast")->setValue(30);
    window->view()->grab();
    window->adjustments().partialDerive().finish(); // as if the workers were done
    QDeadlineTimer deadline(5000);
    while (!pipeline.exactCopyUnderWay() && pipeline.exactCopiesShown() == 0 && !deadline.hasExpired())
        QApplication::processEvents(QEventLoop::AllEvents, 5);
    ASSERT_TRUE(pipeline.exactCopyUnderWay() || pipeline.exactCopiesShown() == 1);
    const int shownBefore = pipeline.exactCopiesShown();

    control<QSlider>("tbContrast")->setValue(-20); // the workers are held: this derive stays unfinished
    EXPECT_FALSE(pipeline.exactCopyUnderWay());
    QDeadlineTimer settle(300);
    while (!settle.hasExpired())
        QApplication::processEvents(QEventLoop::AllEvents, 10);
    window->view()->grab();
    EXPECT_EQ(pipeline.exactCopiesShown(), shownBefore);
    EXPECT_EQ(window->view()->reduced(), WholeDerive(zoom::ReducePicture(work, scale), 0, -20, 0));
}

// The same slider moves, shown at Fit with the preview or at actual size, save the
// same file; with the background pass held back and running.
TEST_F(SliderFeedbackTest, SaveAfterSliderMovesAtFitEqualsSaveAtActualSize)
{
    const QString original = writeJpeg(QStringLiteral("original.jpg"), 1200, 2400);
    for (const bool workersRun : {false, true}) {
        adjust::PartialDerive::HoldWorkers(!workersRun);
        QImage saved[2];
        for (const bool atFit : {true, false}) {
            const QString file = path(QStringLiteral("%1-%2.jpg").arg(workersRun).arg(atFit));
            QFile::remove(file);
            ASSERT_TRUE(QFile::copy(original, file));
            open(file);
            if (atFit)
                fit();
            else
                menu("mnuActualSize");
            ASSERT_EQ(window->view()->scale() < 1, atFit);
            const struct {
                const char* slider;
                int value;
            } moves[] = {{"tbBrightness", 25}, {"tbContrast", -15}, {"tbSaturation", 35}, {"tbBrightness", 10}};
            for (const auto& move : moves) {
                control<QSlider>(move.slider)->setValue(move.value);
                window->view()->grab(); // the view shows each report
            }
            click("btnApply");
            saved[atFit ? 0 : 1] = PictureIO::loadJpeg(file).picture;
        }
        ASSERT_FALSE(saved[0].isNull());
        EXPECT_EQ(saved[0], saved[1]) << (workersRun ? "workers running" : "workers held");
    }
}

// The reduced working picture is made again after every change of the working
// picture, and only when the view next paints: no edit and no save makes it.
TEST_F(SliderFeedbackTest, ReducedWorkingPictureIsRenewedOnOpenTurnCropAndMerge)
{
    const QString other = writeJpeg(QStringLiteral("other.jpg"), 2000, 1400);
    const struct {
        const char* change;
        std::function<void()> make;
    } changes[] = {
        {"open", [&] { window->document().OpenFile(other); }},
        {"turn", [this] { click("btnRotateLeft"); }},
        {"crop", [this] { click("btnCrop"); }},
        {"merge",
         [this] {
             click("SpBtn_ClosedBox");
             click("btnApply");
         }},
    };
    for (const auto& change : changes) {
        openLarge();
        // A step rather than Fit, so that the scale stays (the crop's small result
        // would be shown at actual size).
        menu("mnuActualSize");
        menu("mnuZoomOut");
        menu("mnuZoomOut");
        auto* contrast = control<QSlider>("tbContrast");
        contrast->setValue(20);
        window->view()->grab();
        const adjust::ReducedPreview& preview = window->adjustments().reducedPreview();
        const qint64 before = preview.lastReducedWorking().cacheKey();
        ASSERT_FALSE(preview.lastReducedWorking().isNull()) << change.change;
        contrast->setValue(25);
        window->view()->grab();
        EXPECT_EQ(preview.lastReducedWorking().cacheKey(), before) << change.change << ": made once, not per report";

        change.make();
        EXPECT_EQ(preview.lastReducedWorking().cacheKey(), before) << change.change << ": nothing waits on the preview";
        contrast->setValue(contrast->value() + 10);
        window->view()->grab();
        const QImage& work = window->document().workBitmap();
        const double scale = window->view()->scale();
        ASSERT_EQ(scale, 0.5) << change.change;
        EXPECT_NE(preview.lastReducedWorking().cacheKey(), before) << change.change;
        EXPECT_EQ(preview.lastReducedWorking(), zoom::ReducePicture(work, scale)) << change.change;
        const auto [b, c, s] = window->adjustments().SliderPositions();
        EXPECT_EQ(window->view()->reduced(), WholeDerive(zoom::ReducePicture(work, scale), b, c, s)) << change.change;
    }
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
