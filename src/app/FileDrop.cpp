// A file dropped from the file manager onto the window opens as File > Open does.
#include "app/Lumacet_Main.h"

#include "app/Guarded.h"

#include "app/Document.h"

#include <QDropEvent>
#include <QMimeData>
#include <QTimer>
#include <QUrl>

namespace {
// The first local file a drag carries; the editor edits one picture at a time.
QString DroppedFile(const QMimeData* data)
{
    if (!data || !data->hasUrls())
        return QString();
    for (const QUrl& url : data->urls())
        if (url.isLocalFile())
            return url.toLocalFile();
    return QString();
}
} // namespace

void TfrmLumacet_Main::dragEnterEvent(QDragEnterEvent* event)
{
    // Any local file is taken, so that a wrong one is refused with a word rather than
    // by a cursor the user may not understand.
    if (!DroppedFile(event->mimeData()).isEmpty())
        event->acceptProposedAction();
}

void TfrmLumacet_Main::dragMoveEvent(QDragMoveEvent* event)
{
    if (!DroppedFile(event->mimeData()).isEmpty())
        event->acceptProposedAction();
}

void TfrmLumacet_Main::dropEvent(QDropEvent* event)
{
    const QString path = DroppedFile(event->mimeData());
    if (path.isEmpty())
        return;
    event->acceptProposedAction();
    // The file manager waits until the drop returns: the question and the load run
    // after it, so the source is not held while a message box is open.
    QTimer::singleShot(0, this, [this, path] { guarded([&] { FDocument->OpenDroppedFile(path); }); });
}
