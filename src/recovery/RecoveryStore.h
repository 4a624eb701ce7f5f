#pragma once
// Where recovery records live: one file per edited file in the user's state
// folder ($XDG_STATE_HOME, by default ~/.local/state, then "lumacet/recovery"),
// named by a hash of the edited file's path, so that no record is ever read or
// written outside that folder whatever the path holds.
#include <QByteArray>
#include <QString>

#include <optional>

namespace recovery {

QString RecoveryFolder();
QString RecordPathFor(const QString& editedFile);

// Written atomically (the photo's safe write); a failure is a LumacetError.
void WriteRecord(const QString& editedFile, const QByteArray& bytes);
// The stored record, none when there is none; one that cannot be read or is
// larger than any record is a LumacetError.
std::optional<QByteArray> ReadRecord(const QString& editedFile);
void RemoveRecord(const QString& editedFile);
// Kept under another name beside the records, for the user to look at; never offered again.
void SetRecordAside(const QString& editedFile);

} // namespace recovery
