/*
 * Runs the update check. Run downloads the version file into a temporary file that only this
 * process created, reads it back through ReadVersionFile, compares it with the running version and
 * shows one message box for each outcome. BusyScope holds the busy state for the download only.
 * The file-scope g_running flag, shared by every UpdateCheck, makes any other Run return at once
 * while one is waiting. LocalCopy owns the temporary file through its descriptor until it removes
 * it.
 */
#include "support/UpdateCheck.h"

#include "platform/MessageBox.h"
#include "platform/OpenUrl.h"
#include "support/SmallDownload.h"
#include "support/VersionFile.h"

#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QFile>
#include <QPointer>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const char* const MakerServer = "https://www.tamsel.example";
constexpr int DefaultTimeoutMs = 15000;
int g_timeoutMs = DefaultTimeoutMs;
bool g_running = false;

const QString NoVersionInfo = QStringLiteral(
    "Could not retrieve the version information from Tamsel.  Please check your internet connection and try again.");
const QString NoLumacetVersion = QStringLiteral(
    "Could not retrieve the version information for the Lumacet application from Tamsel.  Please try again later.");
const QString NewerVersion = QStringLiteral(
    "There is a newer version of Lumacet available.\n\nYour version: %1\nCurrent Version: %2\n\n"
    "Do you want to visit Tamsel's website now?");
const QString MostCurrent = QStringLiteral("You have the most current version of Lumacet available.");

// Busy cursor, disabled trigger and the running mark, undone on every way out.
class BusyScope {
public:
    // The trigger's previous enabled state is kept and put back, so an action that was already
    // disabled stays disabled; QPointer lets the destructor skip an action that was deleted
    // meanwhile.
    explicit BusyScope(QAction* trigger) : m_trigger(trigger)
    {
        g_running = true;
        if (m_trigger) {
            m_wasEnabled = m_trigger->isEnabled();
            m_trigger->setEnabled(false);
        }
        QApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    }
    ~BusyScope()
    {
        QApplication::restoreOverrideCursor();
        if (m_trigger)
            m_trigger->setEnabled(m_wasEnabled);
        g_running = false;
    }
    BusyScope(const BusyScope&) = delete;
    BusyScope& operator=(const BusyScope&) = delete;

private:
    QPointer<QAction> m_trigger;
    bool m_wasEnabled = true;
};

} // namespace

QUrl MakerWebServer()
{
    const QByteArray overridden = qgetenv("LUMACET_UPDATE_URL");
    return QUrl(overridden.isEmpty() ? QString::fromLatin1(MakerServer) : QString::fromUtf8(overridden));
}

QUrl MakerPage(const QString& path)
{
    QUrl url = MakerWebServer();
    QString base = url.path();
    // Trailing slashes are cut first, so a base path "/sub/" and the path "/page.htm" give
    // "/sub/page.htm" without a double slash.
    while (base.endsWith(u'/'))
        base.chop(1);
    url.setPath(base + path);
    return url;
}

UpdateCheck::UpdateCheck(const TVersionNumbers& running) : m_running(running) {}

bool UpdateCheck::IsRunning() { return g_running; }
// Zero or a negative value restores the 15-second default.
void UpdateCheck::SetTimeoutMs(int ms) { g_timeoutMs = ms > 0 ? ms : DefaultTimeoutMs; }
int UpdateCheck::TimeoutMs() { return g_timeoutMs; }

void UpdateCheck::Run(QAction* trigger)
{
    if (g_running)
        return;
    const QString path = GetTempFolder() + QStringLiteral("versions.tmp");
    // A copy left from elsewhere is never read: it goes first (a link goes, not its target).
    QFile::remove(path);

    // The copy is declared outside the busy block, so the file outlives the download and can be
    // read back below; its destructor removes the file however Run returns.
    LocalCopy copy(path);
    bool stored = false;
    {
        // The scope ends with the download, so the cursor and trigger are restored before any
        // message box waits for the user.
        const BusyScope busy(trigger);
        DownloadLimits limits;
        limits.timeoutMs = g_timeoutMs;
        QByteArray body;
        if (DownloadSmallFile(MakerPage(QStringLiteral("/Downloads/versions.txt")),
                              QByteArrayLiteral("Lumacet/") + AppVersion.toUtf8(), limits, body))
            stored = copy.Write(body);
    }
    if (!stored) {
        msg::show(msg::Type::Warning, NoVersionInfo, msg::Ok);
        return;
    }
    // A Major below zero covers a missing section or key, a value that did not parse and a
    // negative number alike.
    const TVersionNumbers remote = ReadVersionFile(copy.Read());
    if (remote.Major < 0) {
        msg::show(msg::Type::Warning, NoLumacetVersion, msg::Ok);
        return;
    }
    if (IsNewerVersion(m_running, remote)) {
        const QString text = NewerVersion.arg(
            FormatVersion(m_running.Major, m_running.Minor, m_running.Maintenance, m_running.Build),
            FormatVersion(remote.Major, remote.Minor, remote.Maintenance, remote.Build));
        if (msg::show(msg::Type::Information, text, msg::Yes | msg::No) == msg::Yes)
            OpenUrl(MakerPage(QStringLiteral("/Lumacet.htm")));
        return;
    }
    msg::show(msg::Type::Information, MostCurrent, msg::Ok);
}

LocalCopy::LocalCopy(QString path) : m_path(std::move(path)) {}

LocalCopy::~LocalCopy()
{
    if (m_fd < 0)
        return;
    // Remove the name only while it still is our file.
    struct stat ours {}, named {};
    const QByteArray name = QFile::encodeName(m_path);
    // Matching device and inode numbers show that the name still leads to the file this descriptor
    // opened. If the name now leads elsewhere or is gone, only the descriptor is closed.
    if (fstat(m_fd, &ours) == 0 && lstat(name.constData(), &named) == 0 && ours.st_dev == named.st_dev &&
        ours.st_ino == named.st_ino)
        unlink(name.constData());
    close(m_fd);
}

bool LocalCopy::Write(const QByteArray& data)
{
    // Only one write is allowed per object; a second call fails and leaves the file unchanged.
    if (m_fd >= 0)
        return false;
    // O_EXCL with O_NOFOLLOW: a name that exists in any form, a link included, fails.
    m_fd = open(QFile::encodeName(m_path).constData(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (m_fd < 0)
        return false;
    qint64 done = 0;
    while (done < data.size()) {
        // After a short write the loop continues from where it stopped, and an interrupted call is
        // retried; any other error, or zero bytes written, fails.
        const ssize_t n = write(m_fd, data.constData() + done, size_t(data.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += n;
    }
    return true;
}

QByteArray LocalCopy::Read() const
{
    QByteArray out;
    if (m_fd < 0)
        return out;
    char buffer[4096];
    off_t at = 0;
    for (;;) {
        // pread reads from an explicit offset, so reading starts at the beginning wherever write
        // left the file position.
        const ssize_t n = pread(m_fd, buffer, sizeof buffer, at);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        out.append(buffer, n);
        at += n;
    }
    return out;
}
