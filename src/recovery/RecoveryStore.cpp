/*
 * Stores each recovery record as a file in one folder under the user's state directory, named by
 * the SHA-256 hex digest of the edited file's absolute path with ".json". Writing, reading,
 * removing and setting aside all find the record through RecordPathFor.
 */
#include "recovery/RecoveryStore.h"

#include "platform/LumacetError.h"
#include "platform/SafeFile.h"
#include "recovery/RecoveryRecord.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace recovery {

QString RecoveryFolder()
{
    QString state = qEnvironmentVariable("XDG_STATE_HOME");
    // As freedesktop.org's base directories have it: a relative path is ignored.
    if (state.isEmpty() || QDir::isRelativePath(state))
        state = QDir::homePath() + QStringLiteral("/.local/state");
    return state + QStringLiteral("/lumacet/recovery");
}

QString RecordPathFor(const QString& editedFile)
{
    // A relative path is taken against the current directory first, so it and its absolute
    // spelling share one record.
    const QByteArray key = QFileInfo(editedFile).absoluteFilePath().toUtf8();
    const QByteArray name = QCryptographicHash::hash(key, QCryptographicHash::Sha256).toHex();
    return RecoveryFolder() + u'/' + QString::fromLatin1(name) + QStringLiteral(".json");
}

void WriteRecord(const QString& editedFile, const QByteArray& bytes)
{
    // mkpath also succeeds when the folder already exists, so this throws only when it cannot be
    // made.
    if (!QDir().mkpath(RecoveryFolder()))
        throw LumacetError(QStringLiteral("The recovery folder \"%1\" cannot be made.").arg(RecoveryFolder()));
    writeFileReplacing(RecordPathFor(editedFile), bytes);
}

std::optional<QByteArray> ReadRecord(const QString& editedFile)
{
    QFile file(RecordPathFor(editedFile));
    // No record is an empty result, not an error.
    if (!file.exists())
        return std::nullopt;
    // A folder or an oversized file in the record's place is refused before anything is read.
    if (!QFileInfo(file).isFile() || file.size() > MaxRecordBytes)
        throw LumacetError(QStringLiteral("The recovery record cannot be used: it is no file of a size this editor writes."));
    if (!file.open(QIODevice::ReadOnly))
        throw LumacetError(QStringLiteral("The recovery record cannot be used: it cannot be read (%1).").arg(file.errorString()));
    return file.readAll();
}

// The removal's result is not checked, so a record that is already gone passes silently.
void RemoveRecord(const QString& editedFile) { QFile::remove(RecordPathFor(editedFile)); }

void SetRecordAside(const QString& editedFile)
{
    const QString path = RecordPathFor(editedFile);
    // chopped(5) drops ".json"; the UTC time to the second is put in its place before a new
    // ".json", so each set-aside copy gets its own name.
    const QString aside = path.chopped(5) + QStringLiteral(".set-aside-")
        + QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd-HHmmss")) + QStringLiteral(".json");
    if (!QFile::rename(path, aside))
        QFile::remove(path); // never offered again, whatever happens
}

} // namespace recovery
