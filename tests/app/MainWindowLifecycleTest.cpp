// Start-up, layout, caption and window placement of the main window.
#include "app/MainWindowFixture.h"

#include "app/Common.h"
#include "platform/Registry.h"

#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QScreen>
#include <QSlider>
#include <QSplitter>
#include <QToolButton>

namespace {
// The fourteen buttons that create objects on the picture; with no file open, each of them must be
// disabled.
const char* const CreationButtons[] = {"SpBtn_ArrowUR", "SpBtn_ArrowUL", "SpBtn_ArrowDL", "SpBtn_ArrowDR",
                                       "SpBtn_LineHorz", "SpBtn_LineVert", "SpBtn_LineUp", "SpBtn_LineDown",
                                       "SpBtn_OpenBox", "SpBtn_ClosedBox", "SpBtn_OpenCircle", "SpBtn_ClosedCircle",
                                       "SpBtn_Text", "SpBtn_Grid"};

// Reads one integer of the window's settings key, opening it without the create flag, so a missing
// key fails the test instead of being made.
qint32 stored(const QString& name)
{
    Registry registry;
    EXPECT_TRUE(registry.OpenKey(QStringLiteral("\\Software\\Tamsel\\Lumacet\\Notes\\AppWindow"), false));
    return registry.ReadInteger(name);
}

// Creates the key if needed and flushes at once, so the value is on disk before open() reads it.
// Once the settings file exists, open() also skips writing its FitToWindow choice.
void store(const QString& name, qint32 value)
{
    Registry registry;
    registry.OpenKey(QStringLiteral("\\Software\\Tamsel\\Lumacet\\Notes\\AppWindow"), true);
    registry.WriteInteger(name, value);
    registry.Flush();
}
} // namespace

// With no file, editing controls stay usable while creation, Apply and the stacking buttons stay
// off, and no message box is shown.
TEST_F(MainWindowTest, StartsWithoutAFileReadyToWorkButWithNothingToCreateOn)
{
    open();
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Image Editor Version 1.6.A"));
    EXPECT_EQ(visibleTab(), QString());
    for (const char* name : CreationButtons)
        EXPECT_FALSE(control(name)->isEnabled()) << name;
    for (const char* name : {"btnRotateLeft", "btnRotateRight", "tbBrightness", "tbContrast", "tbSaturation",
                             "btnBrightnessUp", "btnSaturationDown", "btnOK", "btnCancel", "Btn_DeleteObject"})
        EXPECT_TRUE(control(name)->isEnabled()) << name;
    for (const char* name : {"btnApply", "Btn_MoveToFront", "Btn_MoveToBack"})
        EXPECT_FALSE(control(name)->isEnabled()) << name;
    EXPECT_FALSE(control("btnCrop")->isVisible());
    EXPECT_EQ(control<QToolButton>("SpBtn_OpenBox")->property("Tag").toInt(), 5);
    EXPECT_EQ(control<QToolButton>("SpBtn_ArrowDR")->property("Tag").toInt(), 3);
    EXPECT_EQ(control<QLabel>("lblBrightness")->text(), QStringLiteral("Brightness: 0"));
    EXPECT_TRUE(boxes.empty());
}

TEST_F(MainWindowTest, MenusCarryTheirCaptionsAndDelShortcut)
{
    open();
    const std::pair<const char*, const char*> items[] = {
        {"mnuOpen", "Open..."}, {"mnuSave", "Save..."}, {"mnuSaveAs", "Save As..."}, {"mnuExit", "Exit"},
        {"mnuDeleteObject", "Delete Object..."}, {"mnuTamselsHomePage", "Tamsel's Home Page"},
        {"mnuEmailTamselSupport", "Email Tamsel Support..."}, {"mnuCheckforUpdates", "Check for Updates"},
        {"mnuAbout", "About"}};
    for (const auto& [name, caption] : items)
        EXPECT_EQ(control<QAction>(name)->text(), QString::fromLatin1(caption)) << name;
    EXPECT_EQ(control<QAction>("mnuDeleteObject")->shortcut(), QKeySequence(Qt::Key_Delete));
}

// The first start centres the default 1064 by 733 window with integer division: on a work area
// 1920 wide, Left is (1920 - 1064) / 2 = 428.
TEST_F(MainWindowTest, FirstRunWritesTheDefaultPlacementAndCentresTheWindow)
{
    open();
    const QRect work = QGuiApplication::primaryScreen()->availableGeometry();
    EXPECT_EQ(stored(QStringLiteral("Width")), 1064);
    EXPECT_EQ(stored(QStringLiteral("Height")), 733);
    EXPECT_EQ(stored(QStringLiteral("Left")), (work.width() - 1064) / 2);
    EXPECT_EQ(stored(QStringLiteral("Top")), (work.height() - 733) / 2);
    EXPECT_EQ(stored(QStringLiteral("State")), 0);
    EXPECT_EQ(stored(QStringLiteral("ImageObjectPanelWidth")), 125);
    EXPECT_EQ(control("pnlObjects")->width(), 125);
}

TEST_F(MainWindowTest, PlacementIsStoredOnCloseAndRestoredOnNextStart)
{
    open();
    window->move(40, 30);
    window->resize(500, 400);
    QApplication::processEvents();
    // frameGeometry includes the title bar and borders, so the values compared later must come
    // from it, not from geometry().
    const QRect outer = window->frameGeometry(); // the stored values are the outer rectangle
    ASSERT_TRUE(window->close());
    EXPECT_EQ(stored(QStringLiteral("Left")), outer.left());
    EXPECT_EQ(stored(QStringLiteral("Top")), outer.top());
    EXPECT_EQ(stored(QStringLiteral("Width")), outer.width());
    EXPECT_EQ(stored(QStringLiteral("Height")), outer.height());
    window.reset();

    open();
    EXPECT_EQ(window->frameGeometry(), outer);
}

// Left is set 3000 pixels past the desktop's width, so the restored window must be pulled back to
// the desktop's left edge while keeping its stored width of 800.
TEST_F(MainWindowTest, StoredPlacementIsFittedToTheDesktop)
{
    const QRect desktop = DesktopRect();
    store(QStringLiteral("Left"), desktop.width() + 3000);
    store(QStringLiteral("Width"), 800);
    store(QStringLiteral("ImageObjectPanelWidth"), 0);
    open();
    EXPECT_EQ(window->frameGeometry().left(), desktop.left());
    EXPECT_EQ(window->frameGeometry().width(), 800);
    // A stored gallery width of 0 comes back as 2 pixels.
    EXPECT_EQ(control("pnlObjects")->width(), 2);
}

// The move to (50, 60) is never stored: closing while maximised writes State 2 and leaves Left at
// the centred value from the first start.
TEST_F(MainWindowTest, MaximisedCloseKeepsTheLastNormalRectangle)
{
    open();
    window->move(50, 60);
    window->resize(800, 600);
    QApplication::processEvents();
    window->showMaximized();
    QApplication::processEvents();
    ASSERT_TRUE(window->close());
    EXPECT_EQ(stored(QStringLiteral("State")), 2);
    EXPECT_EQ(stored(QStringLiteral("Left")), (QGuiApplication::primaryScreen()->availableGeometry().width() - 1064) / 2)
        << "a maximised window leaves the normal rectangle as it was stored";
    window.reset();
    open();
    EXPECT_TRUE(window->windowState() & Qt::WindowMaximized);
}

TEST_F(MainWindowTest, DamagedSettingsFileStartsFromDefaults)
{
    // The folder may not exist yet in a fresh temporary profile, so it is made before the file is
    // written.
    QDir().mkpath(QFileInfo(Registry::filePath()).absolutePath());
    QFile file(Registry::filePath());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // Binary junk, a dword that is not hexadecimal and a string where a number belongs.
    file.write("\x01\x02garbage\n[Software\\Tamsel\\Lumacet\\Notes\\AppWindow]\n\"Width\"=dword:zz\n\"Top\"=\"text\"\n");
    file.close();
    open();
    const QRect work = QGuiApplication::primaryScreen()->availableGeometry();
    // The expected rectangle repeats the first-start centring and then the same fitting to the
    // desktop the window applies, so the check holds on any screen size.
    int left = (work.width() - 1064) / 2, top = (work.height() - 733) / 2, width = 1064, height = 733;
    FitBoundsToDesktop(left, top, width, height, DesktopRect());
    EXPECT_EQ(window->frameGeometry(), QRect(left, top, width, height));
    EXPECT_FALSE(boxes.empty()) << "a value of the wrong type is reported";
}

TEST_F(MainWindowTest, DoubleClickOnTheSplitterClosesAndReopensTheGallery)
{
    open();
    auto* splitter = control<QSplitter>("splImageObjects");
    QMouseEvent dbl(QEvent::MouseButtonDblClick, QPointF(2, 2), QPointF(2, 2), Qt::LeftButton, Qt::LeftButton,
                    Qt::NoModifier);
    // Handle 1 lies between the editor and the gallery; one double-click on it collapses the
    // gallery to width 0.
    QApplication::sendEvent(splitter->handle(1), &dbl);
    EXPECT_EQ(splitter->sizes().value(1), 0);
    ASSERT_TRUE(window->close());
    // The collapsed state must not overwrite the width, or reopening would have nothing to return
    // to.
    EXPECT_EQ(stored(QStringLiteral("ImageObjectPanelWidth")), 125) << "a closed gallery keeps its width";
    window.reset();

    open();
    splitter = control<QSplitter>("splImageObjects");
    EXPECT_EQ(splitter->sizes().value(1), 0) << "the splitter remembers it was closed";
    QApplication::sendEvent(splitter->handle(1), &dbl);
    // The second double-click restores the remembered 125 pixels.
    EXPECT_EQ(splitter->sizes().value(1), 125);
}

TEST_F(MainWindowTest, MinimisedCloseWritesNeitherStateNorRectangle)
{
    // A State of 2 is stored first, so any write at close would show as a changed value.
    store(QStringLiteral("State"), 2);
    open();
    window->showMinimized();
    QApplication::processEvents();
    if (!(window->windowState() & Qt::WindowMinimized))
        GTEST_SKIP() << "this platform does not minimise";
    ASSERT_TRUE(window->close());
    EXPECT_EQ(stored(QStringLiteral("State")), 2);
}

TEST_F(MainWindowTest, UnwritableSettingsFolderIsNoErrorAtStart)
{
    // A file where the settings folder should be: nothing can be stored there.
    const QString folder = QFileInfo(Registry::filePath()).absolutePath();
    // Only the parent is created, so a plain file can take the settings folder's own path and
    // block it.
    QDir().mkpath(QFileInfo(folder).absolutePath());
    QFile blocker(folder);
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();

    open();
    EXPECT_TRUE(boxes.empty()) << qPrintable(boxTexts().join(u'|'));
    // Closing stores the placement, which cannot be done: that is reported.
    EXPECT_TRUE(window->close());
    // Exactly one box: starting raises none, and the failed store at close raises a single error.
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].type, msg::Type::Error);
}

TEST_F(MainWindowTest, GalleryKeepsTheWidthTheUserChoseWhenTheWindowSqueezesIt)
{
    const struct {
        const char* name;
        // The splitter handle moves right, so the gallery on its right narrows by this many
        // pixels: 300 - 100 gives 200.
        int drag;     // pixels the user drags the splitter to the right before the squeeze
        int chosen;   // the width that must be stored
    } cases[] = {
        {"stored width", 0, 300},
        {"dragged narrower", 100, 200},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Without the file removed, the width stored at the previous case's close would be read
        // instead of the 300 set here.
        QFile::remove(Registry::filePath()); // the placement of the case before is not this one's
        store(QStringLiteral("ImageObjectPanelWidth"), 300);
        open();
        auto* splitter = control<QSplitter>("splImageObjects");
        ASSERT_EQ(splitter->sizes().value(1), 300);
        if (c.drag != 0) {
            QWidget* handle = splitter->handle(1);
            const QPoint from(handle->width() / 2, handle->height() / 2), to = from + QPoint(c.drag, 0);
            // Events go straight to the handle widget in its own coordinates, with the global
            // point mapped from them, as the splitter reads both.
            auto send = [&](QEvent::Type type, QPoint at, Qt::MouseButtons buttons) {
                QMouseEvent e(type, QPointF(at), QPointF(handle->mapToGlobal(at)), Qt::LeftButton, buttons,
                              Qt::NoModifier);
                QApplication::sendEvent(handle, &e);
            };
            send(QEvent::MouseButtonPress, from, Qt::LeftButton);
            send(QEvent::MouseMove, to, Qt::LeftButton);
            send(QEvent::MouseButtonRelease, to, Qt::NoButton);
            ASSERT_EQ(splitter->sizes().value(1), c.chosen);
        }
        // 420 pixels cannot fit the controls and a gallery of 200 or 300, so the layout must
        // shrink the gallery below the chosen width.
        window->resize(420, 500); // narrower than the controls and the gallery together
        QApplication::processEvents();
        ASSERT_LT(control("pnlObjects")->width(), c.chosen) << "the layout did not squeeze the gallery";
        ASSERT_TRUE(window->close());
        // What is stored is the width the user chose, not the squeezed one the layout showed at
        // close.
        EXPECT_EQ(stored(QStringLiteral("ImageObjectPanelWidth")), c.chosen);
        window.reset();
    }
}
