/*
 * Swaps in a message handler for the toolkit's startup that stores each message with its category,
 * and turns any fatal message into the no-display line and exit status 1. Releasing puts the
 * earlier handler back and replays the stored messages in order through qt_message_output.
 */
#include "app/StartupDisplay.h"

#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <vector>

const char* const NoDisplayMessage = "Lumacet: no display found; the editor needs a graphical desktop session\n";

namespace {

struct Held {
    QtMsgType type;
    QByteArray category;
    QString text;
};

std::mutex heldLock;
std::vector<Held> held;
QtMessageHandler previous = nullptr;

void Hold(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    // While the application object is being made, the only fatal message is the
    // toolkit finding no platform it can start on: no display.
    if (type == QtFatalMsg) {
        std::fputs(NoDisplayMessage, stderr);
        // The flush comes first because _Exit ends at once, running no destructors or exit
        // handlers, and need not flush the output streams.
        std::fflush(stderr);
        std::_Exit(1);
    }
    const std::lock_guard lock(heldLock);
    // The category is copied into a QByteArray so the held message does not depend on the
    // context's pointer; a null category becomes an empty one.
    held.push_back({type, QByteArray(context.category ? context.category : ""), text});
}

} // namespace

void HoldStartupMessages() { previous = qInstallMessageHandler(Hold); }

void ReleaseStartupMessages()
{
    qInstallMessageHandler(previous);
    std::vector<Held> messages;
    {
        const std::lock_guard lock(heldLock);
        // The messages are taken out under the lock and replayed after it is released.
        messages.swap(held);
    }
    for (const Held& m : messages) {
        // An empty category is passed back as null, as it was received.
        const QMessageLogContext context(nullptr, 0, nullptr, m.category.isEmpty() ? nullptr : m.category.constData());
        qt_message_output(m.type, context, m.text);
    }
}
