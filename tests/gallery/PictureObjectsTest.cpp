// The gallery and picture objects, driven through the real main window with a
// gallery folder made by each test.
#include "app/MainWindowFixture.h"
#include "app/Common.h"
#include "gallery/GalleryFiles.h"
#include "gallery/GalleryModel.h"
#include "gallery/GalleryView.h"
#include "gallery/PictureObjects.h"

#include <QDropEvent>
#include <QWheelEvent>

#include <functional>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QTimer>

namespace {

class PictureObjectsTest : public MainWindowTest {
protected:
    // Created once per fixture object, so the TearDown/SetUp pairs inside a test keep this folder
    // and any pictures already added to it.
    QTemporaryDir gallery;

    // Points the gallery at this test's own temporary folder, after the base fixture has built its
    // state.
    void SetUp() override
    {
        MainWindowTest::SetUp();
        SetGalleryFolderOverride(gallery.path());
    }
    // The override is cleared with an empty string only after the window has been torn down.
    void TearDown() override
    {
        MainWindowTest::TearDown();
        SetGalleryFolderOverride(QString());
    }

    // Saves the image into the gallery folder as PNG, whatever extension the name has; a failed
    // save fails the test.
    void addPicture(const char* name, const QImage& picture)
    {
        ASSERT_TRUE(picture.save(gallery.filePath(QString::fromLatin1(name)), "PNG"));
    }

    // Looks up the main window's controls by object name, so a renamed control in the window
    // breaks these lookups.
    GalleryView* galleryView() const { return control<GalleryView>("ImageEnMView1"); }
    QSpinBox* widthField() const { return control<QSpinBox>("spinImageObjectWidth"); }
    QSpinBox* heightField() const { return control<QSpinBox>("spinImageObjectHeight"); }
    QTimer* sizingTimer() const { return control<QTimer>("tmrImageObjectSizing"); }

    // Double-clicks the centre of the first gallery cell; with an empty gallery there is no cell,
    // so it double-clicks the viewport at (5, 5) to send the same gesture anyway.
    void doubleClickGallery()
    {
        GalleryView* g = galleryView();
        const QModelIndex first = g->model()->index(0, 0);
        const QPoint at = first.isValid() ? g->visualRect(first).center() : QPoint(5, 5);
        QTest::mouseDClick(g->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    }

    // Sends a drag over the picture and a drop, carrying data from source (none: a
    // drag from outside the editor). Returns whether the view accepted the drag.
    bool dropOnPicture(QObject* source, QPoint at)
    {
        // The view receives both events directly, so no real drag loop or event queue is involved.
        QWidget* view = window->view();
        // Gallery data records its source object, which is how the view can tell a gallery drag
        // from other drags; data from outside is plain text only. The unique_ptr owns the data for
        // both events.
        std::unique_ptr<QMimeData> data(source ? new GalleryDragData(source) : new QMimeData);
        if (!source)
            data->setText(QStringLiteral("outside"));
        // Only the enter event's acceptance is returned; whether the drop itself did anything is
        // checked through the object list afterwards.
        QDragEnterEvent enter(at, Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(view, &enter);
        QDropEvent drop(QPointF(at), Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(view, &drop);
        return enter.isAccepted();
    }

    // Selects the whole text of the spin box's line edit first, so the typed text replaces the
    // value instead of adding to it. For empty text, a Backspace deletes the selection and leaves
    // the field blank.
    void typeInto(QSpinBox* field, const QString& text)
    {
        field->findChild<QLineEdit*>()->selectAll();
        if (text.isEmpty())
            QTest::keyClick(field, Qt::Key_Backspace);
        else
            QTest::keyClicks(field, text);
    }

    // Polls for up to 5000 ms until the sizing timer has stopped; returns false if it is still
    // running then.
    bool waitForSizingTimer() { return QTest::qWaitFor([&] { return !sizingTimer()->isActive(); }, 5000); }

    // The static_cast is only right when item i is a picture object; each test calls it only after
    // placing gallery pictures.
    TImageBitmap* objectAt(int i) { return static_cast<TImageBitmap*>(window->objects().imageObjects().Items(i)); }
};

} // namespace

// Runs twice: once with an existing empty folder, once with a subfolder "gone" that was never
// created.
TEST_F(PictureObjectsTest, EmptyOrMissingGalleryCreatesNothing)
{
    for (bool missing : {false, true}) {
        QTemporaryDir dir;
        SetGalleryFolderOverride(missing ? dir.filePath(QStringLiteral("gone")) : dir.path());
        open(writeJpeg(QStringLiteral("p.jpg"), 640, 480));
        EXPECT_EQ(galleryView()->model()->rowCount(), 0);
        EXPECT_TRUE(galleryView()->selectedPath().isEmpty());
        doubleClickGallery();
        // A drag from the gallery is still accepted over the picture, even though there is nothing
        // to place.
        EXPECT_TRUE(dropOnPicture(galleryView(), QPoint(10, 10)));
        EXPECT_EQ(window->objects().imageObjects().Count(), 0);
        EXPECT_EQ(window->document().changeCounter(), 0);
        EXPECT_FALSE(applyEnabled());
        EXPECT_TRUE(boxes.empty());
        // TearDown then SetUp resets the window and restores the override to the fixture's gallery
        // before the next round.
        TearDown();
        SetUp();
    }
}

// open() with no file still shows the window, which is when the gallery is filled.
TEST_F(PictureObjectsTest, FillsOnShowSelectsFirstAndMakesThumbnails)
{
    addPicture("one.png", testpics::filled(300, 150, 0xFF2080C0));
    addPicture("two.png", testpics::filled(48, 32, 0xFFC02020));
    open();
    GalleryView* g = galleryView();
    ASSERT_EQ(g->model()->rowCount(), 2);
    // Tooltips carry the file names; they are sorted only after the selection check, since row
    // order is not asserted.
    QStringList names{g->model()->index(0, 0).data(Qt::ToolTipRole).toString(),
                      g->model()->index(1, 0).data(Qt::ToolTipRole).toString()};
    EXPECT_EQ(g->selectedPath(), JoinPath(gallery.path(), names[0]));
    names.sort();
    EXPECT_EQ(names, (QStringList{"one.png", "two.png"}));
    EXPECT_EQ(g->selectionMode(), QAbstractItemView::SingleSelection);
    // Asking for a thumbnail makes it on a worker; it arrives fitted to the cell.
    for (int row = 0; row < 2; ++row) {
        const QModelIndex i = g->model()->index(row, 0);
        // Reading ThumbnailRole starts the work; the loop then polls ThumbnailStateRole for up to
        // 5000 ms until it reports Ready.
        i.data(GalleryModel::ThumbnailRole);
        EXPECT_TRUE(QTest::qWaitFor(
            [&] { return i.data(GalleryModel::ThumbnailStateRole).toInt() == int(GalleryModel::ThumbnailState::Ready); },
            5000));
        const QSize size = i.data(GalleryModel::ThumbnailRole).value<QImage>().size();
        // The 300x150 picture comes back as 100x50, keeping its 2:1 ratio, while the 48x32 one is
        // returned unscaled.
        EXPECT_EQ(size, i.data(Qt::ToolTipRole).toString() == u"one.png" ? QSize(100, 50) : QSize(48, 32));
    }
}

TEST_F(PictureObjectsTest, PlacesTheSelectedPictureCentredAtTheRememberedSize)
{
    // Each row gives the picture size, the remembered width and height, the expected layer
    // rectangle and the expected field values. A height of 0 gives a square as wide as the width.
    // The rectangles fit a centre at the picture's whole-pixel half: for 640x481 the centre is
    // (320, 240), and a 101 square spans 320 - 50.5 = 269.5 and 240 - 50.5 = 189.5. Sizes too big
    // for the picture are cut to it, as in 500x400 on 300x200.
    const struct {
        int pictureW, pictureH, dimW, dimH;
        QRectF rect;
        int fieldW, fieldH;
    } cases[] = {
        {640, 480, 100, 0, QRectF(QPointF(270, 190), QPointF(370, 290)), 100, 100},
        {640, 481, 101, 0, QRectF(QPointF(269.5, 189.5), QPointF(370.5, 290.5)), 101, 101},
        {300, 200, 500, 400, QRectF(QPointF(0, 0), QPointF(300, 200)), 300, 200},
        {640, 480, 0, 0, QRectF(QPointF(192, 112), QPointF(448, 368)), 256, 256},
        {200, 100, 0, 0, QRectF(QPointF(0, 0), QPointF(200, 100)), 200, 100},
    };
    // Added once; it stays in the gallery across the TearDown/SetUp of each case.
    addPicture("stamp.png", testpics::gradient(48, 32));
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.pictureW << "x" << c.pictureH << " size " << c.dimW << "/" << c.dimH);
        open(writeJpeg(QStringLiteral("p.jpg"), c.pictureW, c.pictureH));
        // The remembered size is set after opening and before the double-click, so placement reads
        // these values.
        window->defaults().bitmap().FDimW = c.dimW;
        window->defaults().bitmap().FDimH = c.dimH;
        doubleClickGallery();
        ASSERT_EQ(window->objects().imageObjects().Count(), 1);
        const TImageBitmap* object = objectAt(0);
        EXPECT_EQ(object->FKind, okBitmap);
        EXPECT_EQ(object->FTransparentColor, clWhite);
        EXPECT_TRUE(testpics::samePixels(object->FPicture, testpics::gradient(48, 32)));
        // The object keeps the remembered size as given, while the fields and the defaults below
        // take the size actually placed.
        EXPECT_EQ(object->FDimW, c.dimW);
        EXPECT_EQ(object->FDimH, c.dimH);
        Layer* layer = window->view()->layers().at(0);
        EXPECT_EQ(layer->type(), Layer::Type::Bitmap);
        EXPECT_EQ(layer->location(), c.rect);
        EXPECT_EQ(window->objects().selectedLayer(), layer);
        EXPECT_EQ(visibleTab(), QStringLiteral("TabSheet_ImageObject"));
        EXPECT_EQ(control<QPushButton>("Btn_DeleteObject")->text(), QStringLiteral("Delete Image Object..."));
        EXPECT_EQ(window->objects().rubberBand()->handles(), 15u);
        EXPECT_EQ(window->document().changeCounter(), 1);
        EXPECT_TRUE(applyEnabled());
        // The size fields and the remembered size take the new object's size at once.
        EXPECT_EQ(widthField()->value(), c.fieldW);
        EXPECT_EQ(heightField()->value(), c.fieldH);
        EXPECT_EQ(window->defaults().bitmap().FDimW, c.fieldW);
        EXPECT_EQ(window->defaults().bitmap().FDimH, c.fieldH);
        // Filling the fields from the new object does not count as a typed change, so the sizing
        // timer stays stopped.
        EXPECT_FALSE(sizingTimer()->isActive());
        TearDown();
        SetUp();
    }
}

TEST_F(PictureObjectsTest, DropFromTheGalleryEqualsDoubleClickAndOthersAreRefused)
{
    addPicture("stamp.png", testpics::gradient(48, 32));
    open(writeJpeg(QStringLiteral("p.jpg"), 640, 480));
    // Plain outside data is refused at the enter event, so nothing is placed.
    EXPECT_FALSE(dropOnPicture(nullptr, QPoint(600, 50)));
    EXPECT_FALSE(dropOnPicture(window.get(), QPoint(600, 50))); // our kind of data, but not from the gallery
    EXPECT_EQ(window->objects().imageObjects().Count(), 0);

    // The drop point (600, 50) does not decide placement: the dropped picture gets the same
    // centred 100x100 rectangle as a double-click.
    EXPECT_TRUE(dropOnPicture(galleryView(), QPoint(600, 50)));
    doubleClickGallery();
    ASSERT_EQ(window->objects().imageObjects().Count(), 2);
    // 640x480 with the starting size 100/0 gives (270, 190) to (370, 290), as in the first row of
    // the placement table.
    EXPECT_EQ(window->view()->layers().at(0)->location(), QRectF(QPointF(270, 190), QPointF(370, 290)));
    EXPECT_EQ(window->view()->layers().at(1)->location(), window->view()->layers().at(0)->location());
    // Each placement counts as one change.
    EXPECT_EQ(window->document().changeCounter(), 2);
}

TEST_F(PictureObjectsTest, TypedSizeAppliesOnceHalfASecondAfterTheLastChange)
{
    addPicture("stamp.png", testpics::gradient(48, 32));
    open(writeJpeg(QStringLiteral("p.jpg"), 640, 480));
    doubleClickGallery();
    Layer* layer = window->view()->layers().at(0);
    const QRectF before = layer->location();

    typeInto(widthField(), QStringLiteral("150"));
    // The first keystrokes start a 500 ms timer instead of resizing at once.
    EXPECT_TRUE(sizingTimer()->isActive());
    EXPECT_EQ(sizingTimer()->interval(), 500);
    typeInto(heightField(), QStringLiteral("80"));
    // No event has run between the keystrokes: nothing has been applied yet.
    EXPECT_EQ(layer->location(), before);
    // With more than 300 ms still left after the height is typed, the period runs from the last
    // change, not the first.
    EXPECT_GT(sizingTimer()->remainingTime(), 300);
    ASSERT_TRUE(waitForSizingTimer());
    // The top-left stays where it was; only the size becomes 150x80, with the typed height taking
    // the place of the square default.
    EXPECT_EQ(layer->location(), QRectF(before.topLeft(), QSizeF(150, 80)));
    EXPECT_EQ(window->objects().rubberBand()->location(), layer->location());
    EXPECT_EQ(objectAt(0)->FDimW, 150);
    EXPECT_EQ(objectAt(0)->FDimH, 80);

    // The next object is placed at the last applied size, because that size was remembered.
    doubleClickGallery();
    ASSERT_EQ(window->objects().imageObjects().Count(), 2);
    EXPECT_EQ(window->view()->layers().at(1)->location().size(), QSizeF(150, 80));
}

TEST_F(PictureObjectsTest, SizesThatAreNotPositiveNumbersAreIgnored)
{
    addPicture("stamp.png", testpics::gradient(48, 32));
    open(writeJpeg(QStringLiteral("p.jpg"), 640, 480));
    doubleClickGallery();
    Layer* layer = window->view()->layers().at(0);
    const QRectF before = layer->location();
    // Zero, a negative number, a lone minus and a blank field each still start the timer, but
    // applying them changes neither the layer nor the remembered width of 100.
    for (const char* text : {"0", "-5", "-", ""}) {
        typeInto(widthField(), QString::fromLatin1(text));
        EXPECT_TRUE(sizingTimer()->isActive()) << text;
        ASSERT_TRUE(waitForSizingTimer());
        EXPECT_EQ(layer->location(), before) << text;
        EXPECT_EQ(window->defaults().bitmap().FDimW, 100) << text;
    }
}

TEST_F(PictureObjectsTest, FrameResizeShowsRoundedSizeWithoutStartingTheTimer)
{
    addPicture("stamp.png", testpics::gradient(48, 32));
    open(writeJpeg(QStringLiteral("p.jpg"), 640, 480));
    doubleClickGallery();
    typeInto(widthField(), QStringLiteral("7")); // a pending period that the paint must end
    ASSERT_TRUE(sizingTimer()->isActive());
    const struct {
        double w, h;
        int fieldW, fieldH;
    } cases[] = {{120.5, 60, 120, 60}, {121.5, 60.5, 122, 60}, {33.4, 80.6, 33, 81}, {40000.5, 60, 40000, 60}};
    for (const auto& c : cases) {
        // The current top-left is reused so each case changes only the frame's size.
        const QPointF topLeft = window->objects().rubberBand()->location().topLeft();
        window->objects().rubberBand()->setLocation(QRectF(topLeft, QSizeF(c.w, c.h)));
        window->view()->grab(); // paints the layers
        EXPECT_EQ(widthField()->value(), c.fieldW) << c.w;
        EXPECT_EQ(heightField()->value(), c.fieldH) << c.h;
        EXPECT_EQ(window->defaults().bitmap().FDimW, c.fieldW);
        EXPECT_EQ(window->defaults().bitmap().FDimH, c.fieldH);
        // The paint ends the period started by typing "7" and does not start a new one, even
        // though it writes new values into the fields.
        EXPECT_FALSE(sizingTimer()->isActive());
    }
}

TEST_F(PictureObjectsTest, WhiteShowsThePictureBelowAndEverythingElseCovers)
{
    // Left half pure white, right half one step off white (0x00FEFFFF), a red row below.
    QImage stamp(40, 10, QImage::Format_RGB32);
    stamp.fill(0xFFFFFFFF);
    for (int y = 0; y < 10; ++y)
        for (int x = 20; x < 40; ++x)
            stamp.setPixel(x, y, y < 5 ? 0xFFFFFFFE : 0xFFFF0000);
    addPicture("stamp.png", stamp);
    const QString file = writeJpeg(QStringLiteral("p.jpg"), 640, 480);
    open(file);
    window->defaults().bitmap().FDimW = 40;
    window->defaults().bitmap().FDimH = 10;
    doubleClickGallery();
    // A 40x10 object centred on 640x480 spans 320 - 20 = 300 to 340 and 240 - 5 = 235 to 245.
    ASSERT_EQ(window->view()->layers().at(0)->location(), QRectF(QPointF(300, 235), QPointF(340, 245)));
    QImage painted(640, 480, QImage::Format_RGB32);
    window->view()->paintInto(painted, painted.rect());
    const QImage below = window->view()->bitmap();
    // Both sample points fall in the stamp's white left half (stamp column 5), so the painted
    // pixels equal those of the picture below.
    EXPECT_EQ(painted.pixel(305, 237), below.pixel(305, 237));
    EXPECT_EQ(painted.pixel(305, 243), below.pixel(305, 243));
    // Stamp column 35, row 2 is the off-white part, and row 8 is the red part; both cover the
    // picture.
    EXPECT_EQ(painted.pixel(335, 237), 0xFFFFFFFEu);
    EXPECT_EQ(painted.pixel(335, 243), 0xFFFF0000u);

    // The saved picture carries the placed stamp.
    click("btnApply");
    // The saved file is JPEG and lossy, so the red check allows a margin: red within 40 of 255 and
    // green below 60 at stamp column 30, row 7.
    const QImage saved = PictureIO::loadJpeg(file).picture;
    EXPECT_NEAR(qRed(saved.pixel(330, 242)), 255, 40);
    EXPECT_LT(qGreen(saved.pixel(330, 242)), 60);
    // A 4x2 patch in the white half must still match the picture below within a tolerance of 24.
    EXPECT_TRUE(testpics::samePixels(saved.copy(302, 235, 4, 2), below.copy(302, 235, 4, 2), 24));
}

TEST_F(PictureObjectsTest, UnreadableGalleryFileIsNamedAndCreatesNothing)
{
    // A file with a picture extension but text contents, so reading it fails.
    QFile bad(gallery.filePath(QStringLiteral("broken.png")));
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    bad.write("not a picture");
    bad.close();
    open(writeJpeg(QStringLiteral("p.jpg"), 640, 480));
    doubleClickGallery();
    EXPECT_EQ(window->objects().imageObjects().Count(), 0);
    EXPECT_EQ(window->view()->layers().count(), 0);
    EXPECT_EQ(window->document().changeCounter(), 0);
    // boxes holds the message boxes shown; exactly one error must name the file.
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].type, msg::Type::Error);
    EXPECT_TRUE(boxes[0].text.contains(QStringLiteral("broken.png"))) << qPrintable(boxes[0].text);
}

TEST_F(PictureObjectsTest, NewObjectsTakeTheirPictureRectangleAtEveryScale)
{
    addPicture("stamp.png", testpics::gradient(48, 32));
    // A 1600x1200 picture centres the 100-pixel square at 800 - 50 = 750 and 600 - 50 = 550,
    // whatever the scale.
    const QString file = writeJpeg(QStringLiteral("p.jpg"), 1600, 1200);
    for (const double scale : {1.5, 0.25, 0.5}) {
        SCOPED_TRACE(scale);
        open(file);
        window->view()->setScale(scale);
        // Lets the new scale take effect before the double-click.
        QApplication::processEvents();
        doubleClickGallery();
        click("SpBtn_ArrowUR");
        ASSERT_EQ(window->view()->layers().count(), 3); // the picture object, the arrow and the frame
        EXPECT_EQ(window->view()->layers().at(0)->location(), QRectF(QPointF(750, 550), QPointF(850, 650)));
        // The arrow goes to the picture's corner (0, 0) at every scale, so placement uses picture
        // coordinates, not screen ones.
        EXPECT_EQ(window->view()->layers().at(1)->location().topLeft(), QPointF(0, 0));
        TearDown();
        SetUp();
    }
}

TEST_F(PictureObjectsTest, ANewObjectOutOfSightIsScrolledIntoSight)
{
    addPicture("stamp.png", testpics::gradient(48, 32));
    open(writeJpeg(QStringLiteral("p.jpg"), 3000, 2000));
    window->resize(900, 700);
    QApplication::processEvents();
    LayeredView* view = window->view();
    // In a 900x700 window the 3000x2000 picture starts with its centre, where the stamp will go,
    // out of view.
    ASSERT_FALSE(view->visiblePictureRect().contains(QRect(1450, 950, 100, 100))) << "the picture's centre starts out of sight";

    doubleClickGallery();
    const QRectF stamp = view->layers().at(0)->location();
    EXPECT_EQ(stamp, QRectF(QPointF(1450, 950), QPointF(1550, 1050))) << "its place is kept";
    // Placement keeps the object's picture position and scrolls the view until the whole object is
    // visible.
    EXPECT_TRUE(view->visiblePictureRect().contains(stamp.toAlignedRect()));

    // A new arrow at the picture's corner comes into sight too; one partly in sight moves nothing.
    click("SpBtn_ArrowUR");
    const QRectF arrow = view->layers().at(1)->location();
    EXPECT_TRUE(view->visiblePictureRect().intersects(arrow.toAlignedRect()));
    const QRect before = view->visiblePictureRect();
    // The grid lands partly in sight, so the visible area must stay the same.
    click("SpBtn_Grid");
    EXPECT_EQ(view->visiblePictureRect(), before);
}

TEST_F(PictureObjectsTest, EveryWayOfChangingASizeFieldAppliesIt)
{
    addPicture("stamp.png", testpics::gradient(48, 32));
    open(writeJpeg(QStringLiteral("p.jpg"), 640, 480));
    doubleClickGallery();
    Layer* layer = window->view()->layers().at(0);
    // Widths add up across rows because the field is not reset: the start of 100 becomes 101, 102
    // and then 103.
    const struct {
        const char* way;
        std::function<void(QSpinBox*)> step;
        int width;
    } ways[] = {
        {"arrow", [](QSpinBox* f) { f->stepUp(); }, 101},
        {"Up key", [](QSpinBox* f) { QTest::keyClick(f, Qt::Key_Up); }, 102},
        {"wheel", [](QSpinBox* f) {
             // An angle delta of 120 is one wheel notch, which steps the spin box by one.
             QWheelEvent wheel(QPointF(5, 5), f->mapToGlobal(QPointF(5, 5)), QPoint(), QPoint(0, 120), Qt::NoButton,
                               Qt::NoModifier, Qt::NoScrollPhase, false);
             QApplication::sendEvent(f, &wheel);
         }, 103},
    };
    for (const auto& w : ways) {
        SCOPED_TRACE(w.way);
        w.step(widthField());
        EXPECT_EQ(widthField()->value(), w.width);
        // Each way starts the same sizing timer as typing does.
        EXPECT_TRUE(sizingTimer()->isActive());
        window->view()->grab(); // a repaint must not throw the stepped value away
        EXPECT_EQ(widthField()->value(), w.width);
        ASSERT_TRUE(waitForSizingTimer());
        EXPECT_EQ(layer->location().width(), w.width);
        EXPECT_EQ(objectAt(0)->FDimW, w.width);
    }
}

TEST_F(PictureObjectsTest, WithNoPictureOpenTheGalleryPlacesNothing)
{
    addPicture("stamp.png", testpics::gradient(48, 32));
    open();
    doubleClickGallery();
    // With no picture, a drop from the gallery is sent without checking whether it was accepted;
    // only its effects are checked.
    dropOnPicture(galleryView(), QPoint(5, 5));
    EXPECT_EQ(window->objects().imageObjects().Count(), 0);
    EXPECT_EQ(window->view()->layers().count(), 0);
    EXPECT_FALSE(applyEnabled());
    // The remembered size is left at its starting 100/0.
    EXPECT_EQ(window->defaults().bitmap().FDimW, 100);
    EXPECT_EQ(window->defaults().bitmap().FDimH, 0);
}

TEST_F(PictureObjectsTest, ADamagedGalleryPictureIsPlacedWithAWarningNamingIt)
{
    const QString full = writeJpeg(QStringLiteral("stamp.jpg"), 60, 40);
    QFile source(full);
    ASSERT_TRUE(source.open(QIODevice::ReadOnly));
    const QByteArray bytes = source.readAll();
    QFile cut(gallery.filePath(QStringLiteral("halfstamp.jpg")));
    ASSERT_TRUE(cut.open(QIODevice::WriteOnly));
    // Only the first half of a valid JPEG's bytes is written into the gallery, so the file is
    // readable but cut short.
    cut.write(bytes.left(bytes.size() / 2));
    cut.close();
    open(writeJpeg(QStringLiteral("p.jpg"), 640, 480));
    doubleClickGallery();
    // Unlike an unreadable file, a damaged one is still placed, with a warning that quotes its
    // name.
    EXPECT_EQ(window->objects().imageObjects().Count(), 1);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].type, msg::Type::Warning);
    EXPECT_TRUE(boxes[0].text.contains(QStringLiteral("\"halfstamp.jpg\" is damaged"))) << qPrintable(boxes[0].text);
}

TEST_F(PictureObjectsTest, ALargerPictureIsReducedToTheEditedOneAndSharedByItsObjects)
{
    addPicture("large.png", testpics::gradient(1200, 900));
    open(writeJpeg(QStringLiteral("p.jpg"), 400, 320));
    doubleClickGallery();
    doubleClickGallery();
    ASSERT_EQ(window->objects().imageObjects().Count(), 2);
    // 1200x900 shrinks by 1200 / 400 = 3 to 400x300, which fits inside the 400x320 picture.
    EXPECT_EQ(objectAt(0)->FPicture.size(), QSize(400, 300));
    EXPECT_TRUE(testpics::samePixels(objectAt(0)->FPicture,
                                     testpics::gradient(1200, 900).scaled(400, 300, Qt::IgnoreAspectRatio,
                                                                          Qt::SmoothTransformation),
                                     2));
    // One picture in memory, and one keyed image for both layers.
    EXPECT_EQ(objectAt(0)->FPicture.constBits(), objectAt(1)->FPicture.constBits());
    auto* first = static_cast<BitmapLayer*>(window->view()->layers().at(0));
    auto* second = static_cast<BitmapLayer*>(window->view()->layers().at(1));
    EXPECT_EQ(first->bitmap().constBits(), second->bitmap().constBits());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr); // the busy cursor, if shown, is gone

    // A change of one object's transparent colour gives it an image of its own.
    objectAt(1)->FTransparentColor = clNone;
    // Processing the update lets the view repaint with the new transparent colour.
    window->view()->update();
    QApplication::processEvents();
    QImage none;
    // Painting the second layer directly rebuilds its keyed image, which then no longer shares
    // pixels with the first layer's.
    window->pictures().PaintPictureLayer(*second, none, second->location());
    EXPECT_NE(first->bitmap().constBits(), second->bitmap().constBits());
}
