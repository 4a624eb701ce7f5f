#include "platform/OpenUrl.h"

#include <QDesktopServices>
#include <QEventLoop>
#include <QProcess>
#include <QStandardPaths>
#include <QTimer>

#include <memory>

namespace {
UrlOpener& opener()
{
    static UrlOpener o;
    return o;
}

// How long the desktop's opener is given to say that it found no handler. Openers
// that hand the URL on return at once; the generic one runs the handler itself, so
// one still running after this has found a handler.
constexpr int VerdictMs = 2000;

// xdg-open reports "no method available" (and any handler that fails to start) only
// through its exit status, so it is run and waited for rather than started and
// forgotten, which counts as success as soon as it starts.
bool DesktopOpen(const QUrl& url)
{
    const QString xdgOpen = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    if (xdgOpen.isEmpty())
        return QDesktopServices::openUrl(url);
    // Never given a parent: a handler that outlives the wait (a compose window, a
    // browser) must not be killed when the editor closes.
    auto process = std::make_unique<QProcess>();
    process->setProgram(xdgOpen);
    process->setArguments({QString::fromUtf8(url.toEncoded())});
    process->setProcessChannelMode(QProcess::ForwardedChannels);
    process->setStandardInputFile(QProcess::nullDevice());
    QEventLoop loop;
    QObject::connect(process.get(), &QProcess::finished, &loop, &QEventLoop::quit);
    QObject::connect(process.get(), &QProcess::errorOccurred, &loop, &QEventLoop::quit);
    QTimer::singleShot(VerdictMs, &loop, &QEventLoop::quit);
    process->start();
    if (process->state() != QProcess::NotRunning)
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    if (process->state() != QProcess::NotRunning) {
        // It goes when the handler it runs ends.
        QProcess* running = process.release();
        QObject::connect(running, &QProcess::finished, running, &QObject::deleteLater);
        return true;
    }
    return process->error() == QProcess::UnknownError && process->exitStatus() == QProcess::NormalExit &&
           process->exitCode() == 0;
}
} // namespace

bool OpenUrl(const QUrl& url)
{
    if (opener())
        return opener()(url);
    return DesktopOpen(url);
}

void SetUrlOpener(UrlOpener o) { opener() = std::move(o); }
