// The View menu on the real main window: the saved picture does not depend on the
// zoom, Fit follows the window, Ctrl+wheel zooms around the mouse, the choice is kept.
#include "../app/MainWindowFixture.h"

#include "platform/LayeredView.h"
#include "zoom/ZoomSteps.h"

#include <QAction>
#include <QFile>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QWheelEvent>

#include <vector>

namespace {

// Shorthands for the controls these tests read. bytesOf gives empty bytes when the file cannot be
// opened, which the save test treats as a failure.
class ViewZoomWindow : public MainWindowTest {
protected:
    LayeredView* view() const { return control<LayeredView>("Image321"); }
    QScrollArea* scrollBox() const { return control<QScrollArea>("ScrollBox1"); }
    QString scaleShown() const { return control<QLabel>("lblZoom")->text(); }
    QByteArray bytesOf(const QString& p) const
    {
        QFile f(p);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
};

} // namespace

TEST_F(ViewZoomWindow, SavedPictureIsTheSameWhateverTheZoom)
{
    struct Case {
        const char* name;
        std::vector<const char*> items; // View menu items picked before the objects are made
    };
    const Case cases[] = {
        {"actual size", {}},
        {"400 %", {"mnuZoomIn", "mnuZoomIn", "mnuZoomIn", "mnuZoomIn"}},
        {"25 %", {"mnuZoomOut", "mnuZoomOut", "mnuZoomOut", "mnuZoomOut"}},
        {"fit", {"mnuFitToWindow"}},
    };
    QByteArray first;
    for (const Case& c : cases) {
        // The picture is written again for each case, because the previous case saved over it.
        const QString file = writeJpeg(QStringLiteral("zoom.jpg"), 1500, 1100);
        open(file);
        for (const char* item : c.items)
            menu(item);
        for (const char* button : {"SpBtn_ArrowUR", "SpBtn_ClosedCircle", "SpBtn_LineUp", "SpBtn_OpenBox"})
            click(button);
        // Grabbing paints the window, so drawing at this zoom happens before the save.
        window->grab(); // the painters run at this zoom before the save
        menu("mnuSave");
        const QByteArray saved = bytesOf(file);
        ASSERT_FALSE(saved.isEmpty()) << c.name;
        if (first.isEmpty())
            first = saved;
        else
            EXPECT_EQ(saved, first) << c.name << ": the saved file depends on the zoom";
        // Any message shown while the window is torn down is answered No, so reset does not wait.
        // SetUp then builds a fresh window for the next case.
        msg::setScript([](const msg::Record&) { return msg::No; });
        window.reset();
        SetUp();
    }
}

TEST_F(ViewZoomWindow, FitShowsWideAndTallPicturesWholeAndFollowsTheWindow)
{
    // One wide, one tall and one larger on both sides, so that each side in turn limits Fit.
    const QSize pictures[] = {{4000, 600}, {500, 3000}, {3000, 2000}};
    for (const QSize picture : pictures) {
        open(writeJpeg(QStringLiteral("fit.jpg"), picture.width(), picture.height()));
        EXPECT_EQ(view()->scale(), 1.0) << "the editor starts at actual size";
        menu("mnuFitToWindow");
        // maximumViewportSize is the room without scroll bars, the size Fit has to stay inside.
        const QSize room = scrollBox()->maximumViewportSize();
        const QSize shown = view()->size();
        EXPECT_LE(shown.width(), room.width());
        EXPECT_LE(shown.height(), room.height());
        // One side fills the room (to the pixel lost in rounding up).
        EXPECT_TRUE(std::abs(shown.width() - room.width()) <= 1 || std::abs(shown.height() - room.height()) <= 1)
            << shown.width() << "x" << shown.height() << " in " << room.width() << "x" << room.height();
        EXPECT_EQ(scaleShown(), zoom::ScaleText(view()->scale()));

        // The window grows: the picture grows with it until another scale is picked.
        const double before = view()->scale();
        // With Fit chosen, a larger window gives a larger scale. After Zoom In, shrinking the
        // window must leave the scale alone.
        window->resize(window->size() + QSize(300, 200));
        QApplication::processEvents();
        EXPECT_GT(view()->scale(), before);
        menu("mnuZoomIn");
        const double picked = view()->scale();
        window->resize(window->size() - QSize(300, 200));
        QApplication::processEvents();
        EXPECT_EQ(view()->scale(), picked);
        window.reset();
        SetUp();
    }
}

TEST_F(ViewZoomWindow, CtrlWheelKeepsThePicturePointUnderTheMouse)
{
    open(writeJpeg(QStringLiteral("wheel.jpg"), 3000, 2000));
    QWidget* viewport = scrollBox()->viewport();
    struct Case {
        QPoint mouse;
        int delta;
    } cases[] = {{{300, 200}, 120}, {{120, 333}, 120}, {{250, 90}, -120}, {{400, 300}, -120}};
    for (const Case& c : cases) {
        // Away from the edges, where the scroll bars could not follow.
        scrollBox()->horizontalScrollBar()->setValue(700);
        scrollBox()->verticalScrollBar()->setValue(500);
        // The scroll offset plus the mouse's viewport position gives the point in view
        // coordinates, which is then turned into picture coordinates before and after the zoom.
        const QPointF scroll(scrollBox()->horizontalScrollBar()->value(), scrollBox()->verticalScrollBar()->value());
        const QPointF before = view()->controlToBitmap(scroll + QPointF(c.mouse));
        const double oldScale = view()->scale();
        // The event goes to the view itself, so the mouse position is mapped from viewport to view
        // coordinates.
        const QPointF at = view()->mapFrom(viewport, QPointF(c.mouse));
        QWheelEvent wheel(at, view()->mapToGlobal(at), QPoint(), QPoint(0, c.delta), Qt::NoButton, Qt::ControlModifier,
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(view(), &wheel);
        QApplication::processEvents();
        // 120 is one wheel notch, and each notch is one zoom step in or out.
        EXPECT_EQ(view()->scale(), c.delta > 0 ? zoom::ZoomIn(oldScale) : zoom::ZoomOut(oldScale));
        const QPointF scrollAfter(scrollBox()->horizontalScrollBar()->value(),
                                  scrollBox()->verticalScrollBar()->value());
        const QPointF after = view()->controlToBitmap(scrollAfter + QPointF(c.mouse));
        // Scroll bars stand on whole screen pixels: at most half a screen pixel off.
        EXPECT_NEAR(after.x(), before.x(), 0.5 / view()->scale() + 1e-9);
        EXPECT_NEAR(after.y(), before.y(), 0.5 / view()->scale() + 1e-9);
    }
}

TEST_F(ViewZoomWindow, LastChoiceBetweenFitAndActualSizeIsKept)
{
    const QString file = writeJpeg(QStringLiteral("keep.jpg"), 3000, 2000);
    struct Case {
        const char* lastChoice;
        bool fits;
    } cases[] = {{"mnuFitToWindow", true}, {"mnuActualSize", false}};
    for (const Case& c : cases) {
        open(file);
        menu("mnuFitToWindow");
        menu("mnuActualSize");
        menu(c.lastChoice);
        // Zoom Out after the choice must not change which of Fit and actual size is kept.
        menu("mnuZoomOut"); // a step is no choice between the two
        window->close();
        window.reset();
        open(file);
        // A 3000 x 2000 picture fits only below actual size, so scale < 1 shows that Fit was
        // restored.
        EXPECT_EQ(view()->scale() < 1, c.fits) << c.lastChoice;
        EXPECT_EQ(view()->scale(), c.fits ? zoom::FitScale(view()->bitmap().size(), scrollBox()->maximumViewportSize())
                                          : 1.0);
        window.reset();
        SetUp();
    }
}

TEST_F(ViewZoomWindow, TheFirstStartFitsAPictureLargerThanTheView)
{
    userChoseActualSize = false;
    const struct {
        int width, height;
        bool fits;
    } cases[] = {{3000, 2000, true}, {400, 3000, true}, {3000, 100, true}, {320, 240, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height);
        // The configuration location points at an empty temporary directory, so each case starts
        // with no stored choice.
        QTemporaryDir settings; // no choice stored yet
        qputenv("XDG_CONFIG_HOME", settings.path().toLocal8Bit());
        open(writeJpeg(QStringLiteral("first.jpg"), c.width, c.height));
        // Fit is picked only for a picture larger than the view on some side. 320 x 240 opens at
        // actual size.
        EXPECT_EQ(control<QAction>("mnuFitToWindow")->isChecked(), c.fits);
        EXPECT_EQ(view()->scale(), c.fits ? zoom::FitScale(view()->bitmap().size(), scrollBox()->maximumViewportSize())
                                          : 1.0);
        // The pick is kept as the choice: the next start shows this picture alike.
        window->close();
        window.reset();
        // The second picture is small, so its Fit state can only come from the choice stored at
        // the first start.
        open(writeJpeg(QStringLiteral("second.jpg"), 320, 240));
        EXPECT_EQ(control<QAction>("mnuFitToWindow")->isChecked(), c.fits);
        window.reset();
        SetUp();
    }
}
