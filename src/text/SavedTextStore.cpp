#include "text/SavedTextStore.h"

#include "app/Common.h"
#include "platform/LumacetError.h"
#include "platform/SafeFile.h"

#include <QCollator>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QStringDecoder>

#include <algorithm>

namespace {

// A list of labels is small; anything this large is not a list, and reading it
// whole would stall the dialog.
constexpr qint64 MaxFileSize = 64 * 1024 * 1024;

// Windows-1252 differs from Latin-1 only in 0x80 to 0x9F; the five codes it leaves
// undefined keep their C1 value so that no byte is lost.
constexpr char16_t Cp1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

QString decodeCp1252(QByteArrayView bytes)
{
    QString out(bytes.size(), Qt::Uninitialized);
    QChar* p = out.data();
    for (char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        *p++ = (b >= 0x80 && b < 0xA0) ? QChar(Cp1252High[b - 0x80]) : QChar(b);
    }
    return out;
}

bool validUtf8(QByteArrayView bytes)
{
    // Stateless: a sequence cut short at the end is an error, not input still to come.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = utf8.decode(bytes);
    return !utf8.hasError();
}

// One line: UTF-8 where it is valid, else an older line in Windows-1252. Each line
// on its own, so that one stray byte does not turn every good line into mojibake.
QString decodeLine(QByteArrayView bytes)
{
    // A mark at the start of a line other than the first is text (the writer puts
    // one there only for an item that begins with U+FEFF).
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    QString text = utf8.decode(bytes);
    if (!utf8.hasError())
        return text;
    return decodeCp1252(bytes);
}

QString readError(const QString& path, const QString& reason)
{
    return QStringLiteral("Cannot read the saved text file \"%1\": %2").arg(path, reason);
}

// The file's bytes; none when there is no file.
QByteArray readFile(const QString& path)
{
    const QFileInfo info(path);
    if (!info.exists() && !info.isSymLink())
        return {};
    if (info.isDir())
        throw LumacetError(readError(path, QStringLiteral("a folder of that name exists")));
    // A pipe or a device would wait for a writer, or never end, and freeze the window.
    if (info.exists() && !info.isFile())
        throw LumacetError(readError(path, QStringLiteral("it is not a regular file")));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw LumacetError(readError(path, file.errorString()));
    if (file.size() > MaxFileSize)
        throw LumacetError(readError(path, QStringLiteral("the file is larger than %1 MB").arg(MaxFileSize >> 20)));
    const QByteArray bytes = file.read(MaxFileSize + 1);
    if (file.error() != QFileDevice::NoError)
        throw LumacetError(readError(path, file.errorString()));
    if (bytes.size() > MaxFileSize)
        throw LumacetError(readError(path, QStringLiteral("the file is larger than %1 MB").arg(MaxFileSize >> 20)));
    return bytes;
}

} // namespace

QString SavedTextItemsPath() { return JoinPath(AppDataFolder(), QStringLiteral("SavedTextItems.txt")); }

QStringList ParseSavedText(const QByteArray& bytes)
{
    const qsizetype nul = bytes.indexOf('\0');
    QByteArrayView text = QByteArrayView(bytes).first(nul < 0 ? bytes.size() : nul);
    // The byte-order mark at the start of the file is skipped.
    if (text.startsWith("\xEF\xBB\xBF"))
        text = text.sliced(3);
    // Line endings are single bytes in both encodings and never part of a UTF-8
    // sequence, so the lines are cut before they are decoded.
    QStringList items;
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char c = text.at(i);
        if (c != '\r' && c != '\n')
            continue;
        items << decodeLine(text.sliced(start, i - start));
        if (c == '\r' && i + 1 < text.size() && text.at(i + 1) == '\n')
            ++i;
        start = i + 1;
    }
    if (start < text.size())
        items << decodeLine(text.sliced(start));
    return items;
}

QByteArray FormatSavedText(const QStringList& items)
{
    QString text;
    for (QString item : items) {
        for (QChar& c : item)
            if (c == u'\r' || c == u'\n' || c == u'\0')
                c = u' ';
        text += item;
        text += QStringLiteral("\r\n");
    }
    // The reader skips one byte-order mark: a first item starting with U+FEFF keeps it behind a mark.
    if (text.startsWith(QChar(0xFEFF)))
        text.prepend(QChar(0xFEFF));
    return text.toUtf8();
}

QStringList ReadSavedTextItems(const QString& path) { return ParseSavedText(readFile(path)); }

void WriteSavedTextItems(const QString& path, const QStringList& items)
{
    const QByteArray data = FormatSavedText(items);
    // What followed a NUL was never shown, so the new list cannot hold it: keep the
    // old file rather than lose that part of it.
    QByteArray old;
    try {
        old = readFile(path);
    } catch (const LumacetError&) {
        // The write below says what is wrong with the file, if anything.
    }
    // A line read as Windows-1252 may have been read wrongly: keep the file as it was.
    if (old.contains('\0') || !validUtf8(old))
        writeFileReplacing(path + QStringLiteral(".bak"), old);
    writeFileReplacing(path, data);
}

bool SameTextItem(const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

bool TextItemLess(const QString& a, const QString& b)
{
    // Alphabetical for the user's language: "étiquette" before "Über" before "zebra".
    // The C locale has no alphabet of its own (its collation is by code point), so
    // there the common order of every language is used.
    static const QCollator collator = [] {
        const QLocale user;
        QCollator c{user.language() == QLocale::C ? QLocale(QLocale::English, QLocale::UnitedStates) : user};
        c.setCaseSensitivity(Qt::CaseInsensitive);
        return c;
    }();
    return collator.compare(a, b) < 0;
}

void SortTextItems(QStringList& items) { std::stable_sort(items.begin(), items.end(), TextItemLess); }

qsizetype SortedTextItemPosition(const QStringList& sorted, const QString& item)
{
    return std::upper_bound(sorted.begin(), sorted.end(), item, TextItemLess) - sorted.begin();
}

qsizetype IndexOfTextItem(const QStringList& items, const QString& text)
{
    const auto it = std::find_if(items.begin(), items.end(), [&](const QString& s) { return SameTextItem(s, text); });
    return it == items.end() ? -1 : it - items.begin();
}
