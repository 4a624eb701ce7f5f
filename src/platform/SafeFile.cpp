#include "platform/SafeFile.h"

#include "platform/LumacetError.h"

#include <QFile>
#include <QRandomGenerator>

#include <cerrno>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QString systemError(int err) { return QString::fromLocal8Bit(std::strerror(err)); }

// Owns the temporary file until it has been renamed into place.
class TempFile {
public:
    // A new file gets the usual permissions (0666 less the umask, applied by the
    // system as it creates the file), so the umask never has to be changed.
    explicit TempFile(const QByteArray& prefix)
    {
        for (int attempt = 0; attempt < 100 && m_fd < 0; ++attempt) {
            m_name = prefix + QByteArray::number(QRandomGenerator::global()->generate64(), 16);
            m_fd = ::open(m_name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
            if (m_fd < 0 && errno != EEXIST)
                break;
        }
        m_error = m_fd < 0 ? errno : 0;
    }
    ~TempFile()
    {
        if (m_fd >= 0)
            ::close(m_fd);
        if (m_error == 0 && !m_committed)
            ::unlink(m_name.constData());
    }
    TempFile(const TempFile&) = delete;
    TempFile& operator=(const TempFile&) = delete;

    int fd() const { return m_fd; }
    int openError() const { return m_error; }
    const QByteArray& name() const { return m_name; }
    int close()
    {
        int rc = ::close(m_fd);
        m_fd = -1;
        return rc;
    }
    void committed() { m_committed = true; }

private:
    QByteArray m_name;
    int m_fd = -1;
    int m_error = 0;
    bool m_committed = false;
};

// Makes the rename itself survive a power cut. Some file systems cannot sync a
// folder; the file is in place all the same, so failures are ignored.
void syncFolder(const QByteArray& folder)
{
    const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

// The file a write to path lands on: links are followed, as an in-place write
// would follow them, also to a target that does not exist (yet). Link targets are
// joined to the link's folder as they are, so ".." means what the system makes of it.
QByteArray followLinks(QByteArray path, int& error)
{
    error = 0;
    for (int hops = 0; hops < 40; ++hops) {
        struct stat st {};
        if (::lstat(path.constData(), &st) != 0 || !S_ISLNK(st.st_mode))
            return path;
        QByteArray target(PATH_MAX, '\0');
        const ssize_t n = ::readlink(path.constData(), target.data(), size_t(target.size()));
        if (n < 0 || n >= target.size()) {
            error = n < 0 ? errno : ENAMETOOLONG;
            return path;
        }
        target.truncate(n);
        if (target.startsWith('/')) {
            path = target;
        } else {
            const qsizetype slash = path.lastIndexOf('/');
            path = (slash < 0 ? QByteArray() : path.left(slash + 1)) + target;
        }
    }
    error = ELOOP;
    return path;
}

QByteArray folderOf(const QByteArray& path)
{
    const qsizetype slash = path.lastIndexOf('/');
    return slash < 0 ? QByteArray(".") : slash == 0 ? QByteArray("/") : path.left(slash);
}

QByteArray fileNameOf(const QByteArray& path) { return path.mid(path.lastIndexOf('/') + 1); }

// Renaming over a file needs only the folder's permission; a file the user may not
// write (read-only, or someone else's) must be refused as writing into it would be.
// A privileged user passes every permission check, so a file without any write bit
// counts as read-only for everyone, the way execution needs an execute bit.
int writeRefusal(const QByteArray& path, const struct stat& st)
{
    if (::faccessat(AT_FDCWD, path.constData(), W_OK, AT_EACCESS) != 0)
        return errno;
    return (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0 ? EACCES : 0;
}

} // namespace

void writeFileReplacing(const QString& path, const QByteArray& data)
{
    const QString failed = QStringLiteral("Cannot write the file \"%1\": %2");
    // Saving through a link updates the file it points to and keeps the link.
    int linkError = 0;
    const QByteArray nativePath = followLinks(QFile::encodeName(path), linkError);
    if (linkError != 0)
        throw LumacetError(failed.arg(path, systemError(linkError)));
    const QByteArray folder = folderOf(nativePath);

    struct stat st {};
    const bool exists = ::stat(nativePath.constData(), &st) == 0;
    if (exists && S_ISDIR(st.st_mode))
        throw LumacetError(failed.arg(path, QStringLiteral("a folder of that name exists")));
    // Renaming over a device or a pipe would replace it with a plain file.
    if (exists && !S_ISREG(st.st_mode))
        throw LumacetError(failed.arg(path, QStringLiteral("it is not a regular file")));
    if (exists) {
        if (const int refused = writeRefusal(nativePath, st))
            throw LumacetError(failed.arg(path, systemError(refused)));
    }

    TempFile temp(folder + "/." + fileNameOf(nativePath) + ".");
    if (temp.fd() < 0)
        throw LumacetError(failed.arg(path, systemError(temp.openError())));

    // Keep the owner and permissions of the file being replaced. Only a
    // privileged user can give a file away; for others it already is theirs.
    if (exists) {
        if (::fchown(temp.fd(), st.st_uid, st.st_gid) != 0) {
            // Not allowed: the replaced file then belongs to whoever saved it.
        }
        if (::fchmod(temp.fd(), st.st_mode & 07777) != 0)
            throw LumacetError(failed.arg(path, systemError(errno)));
    }

    // A short write (disk full, file size limit) must never be taken for success.
    const char* p = data.constData();
    qsizetype left = data.size();
    while (left > 0) {
        ssize_t n = ::write(temp.fd(), p, size_t(left));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            throw LumacetError(failed.arg(path, systemError(n < 0 ? errno : ENOSPC)));
        p += n;
        left -= n;
    }
    if (::fsync(temp.fd()) != 0)
        throw LumacetError(failed.arg(path, systemError(errno)));
    if (temp.close() != 0)
        throw LumacetError(failed.arg(path, systemError(errno)));
    if (::rename(temp.name().constData(), nativePath.constData()) != 0)
        throw LumacetError(failed.arg(path, systemError(errno)));
    temp.committed();
    syncFolder(folder);
}
