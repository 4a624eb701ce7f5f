// Files dropped from a file manager open as File > Open does.
#include "app/MainWindowFixture.h"

#include <QDropEvent>
#include <QMimeData>
#include <QUrl>

namespace {
const QString Refusal = QStringLiteral("The internal image editor only supports JPG file types.");
const QString Question = QStringLiteral("Do you want to save the changes you have made to the image?");

// Drags data over target and drops it there, as the window system would; returns
// whether the window took the drag.
bool dragAndDrop(QWidget* target, const QMimeData& data)
{
    const QPoint at(5, 5);
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    enter.setAccepted(false);
    QApplication::sendEvent(target, &enter);
    if (!enter.isAccepted())
        return false;
    QDropEvent drop(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    drop.setAccepted(false);
    QApplication::sendEvent(target, &drop);
    QApplication::processEvents(); // the drop opens the file once the drag is over
    return drop.isAccepted();
}
} // namespace

TEST_F(MainWindowTest, DroppedJpegOpensAsFileOpenDoes)
{
    const QString first = writeJpeg(QStringLiteral("first.jpg"), 40, 30);
    const QString second = writeJpeg(QStringLiteral("Second.JPEG"), 64, 48);
    const QString png = path(QStringLiteral("other.png"));
    QFile::copy(second, png);
    struct Case {
        const char* what;
        QList<QUrl> urls;
        bool pending;                // an unsaved rotation before the drop
        std::deque<msg::Button> answers;
        bool taken;                  // the window accepts the drag
        QStringList boxes;           // messages shown, in order
        QString document;            // the document afterwards
        QSize picture;
    };
    const QUrl web(QStringLiteral("https://example.com/a.jpg"));
    const Case cases[] = {
        {"a JPEG", {QUrl::fromLocalFile(second)}, false, {}, true, {}, second, {64, 48}},
        {"the first local file counts", {web, QUrl::fromLocalFile(second), QUrl::fromLocalFile(png)}, false, {}, true,
         {}, second, {64, 48}},
        {"another type is refused, the window stays", {QUrl::fromLocalFile(png)}, true, {}, true, {Refusal}, first,
         {40, 30}},
        {"pending changes: the question comes first; Cancel keeps all", {QUrl::fromLocalFile(second)}, true,
         {msg::Cancel}, true, {Question}, first, {40, 30}},
        {"pending changes dropped with No, then the file opens", {QUrl::fromLocalFile(second)}, true, {msg::No}, true,
         {Question}, second, {64, 48}},
        {"a web address is not taken", {web}, false, {}, false, {}, first, {40, 30}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        open(first);
        if (c.pending)
            click("btnRotateRight");
        const QSize before = window->view()->bitmap().size();
        boxes.clear();
        answers = c.answers;
        QMimeData data;
        data.setUrls(c.urls);
        // Dropped on the picture, the drag reaches the window.
        EXPECT_EQ(dragAndDrop(window->view(), data), c.taken);
        EXPECT_EQ(boxTexts(), c.boxes);
        EXPECT_EQ(window->document().fileName(), c.document);
        const QSize want = c.document == first && c.pending ? before : c.picture;
        EXPECT_EQ(window->view()->bitmap().size(), want);
        EXPECT_TRUE(window->isVisible());
        EXPECT_EQ(control<QWidget>("SpBtn_ArrowUR")->isEnabled(), true);
        window.reset();
    }
}

TEST_F(MainWindowTest, DropWithoutFilesIsNotTaken)
{
    open();
    QMimeData text;
    text.setText(QStringLiteral("/tmp/a.jpg"));
    EXPECT_FALSE(dragAndDrop(control<QWidget>("Panel_Controls"), text));
    EXPECT_TRUE(boxes.empty());
    EXPECT_TRUE(window->document().fileName().isEmpty());
}
