#pragma once
// The list of reusable text items kept in SavedTextItems.txt, with no widget in
// sight: the file's bytes to items and back, and the order and equality that both
// dialogs share.
#include <QByteArray>
#include <QString>
#include <QStringList>

// SavedTextItems.txt in the program's data folder.
QString SavedTextItemsPath();

// Items of a file's bytes: lines end at CR, LF or CR LF, a last line without an
// ending counts, an empty line is an empty item, and everything from the first NUL
// on is ignored. Each line is UTF-8 (a byte-order mark at the start of the file is
// skipped); a line that is not valid UTF-8 is an older line in the Windows-1252 code page.
QStringList ParseSavedText(const QByteArray& bytes);

// The bytes written for the items, in the order given: UTF-8 without byte-order
// mark, every line ending in CR LF. A line break or NUL inside an item becomes a
// blank, so that each item reads back as one item. A first item that starts with
// U+FEFF is written behind a byte-order mark, which the reader skips.
QByteArray FormatSavedText(const QStringList& items);

// The items of the file at path; a missing file gives no items. A file that cannot
// be read, or is not a regular file (a pipe, a device), throws LumacetError with a
// message for the user.
QStringList ReadSavedTextItems(const QString& path);

// Replaces the file at path with the items, never leaving a half-written list. A
// file that held a NUL (so part of it was never shown) is first kept beside it as
// path + ".bak", and so is a file with a line that was not UTF-8. Throws
// LumacetError when the list cannot be written.
void WriteSavedTextItems(const QString& path, const QStringList& items);

// Items are equal without regard to letter case, and sorted alphabetically for the
// user's language without regard to letter case.
bool SameTextItem(const QString& a, const QString& b);
bool TextItemLess(const QString& a, const QString& b);
void SortTextItems(QStringList& items);
// Where item goes in a sorted list: after every item that is not greater.
qsizetype SortedTextItemPosition(const QStringList& sorted, const QString& item);
// Index of the first item equal to text, -1 when there is none.
qsizetype IndexOfTextItem(const QStringList& items, const QString& text);
