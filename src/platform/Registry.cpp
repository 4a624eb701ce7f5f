/*
 * Keeps a case-insensitive tree of keys and typed values in memory and stores it as one text file.
 * The constructor parses the file into m_store, and OpenKey picks the current key through
 * m_current. Reads go through find and writes through currentKey, both on that key. Writes set
 * m_dirty, and plain writes also set m_mustStore, which decides whether Flush reports a failed
 * save; the destructor flushes once more. serialize and parse share one format: bracketed key
 * paths, then quoted names mapped to dword hex integers or quoted strings. A key must be open
 * before any write, or currentKey throws.
 */
#include "platform/Registry.h"

#include "platform/LumacetError.h"
#include "platform/SafeFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

namespace {

// Strips every leading and trailing backslash, so "\Software\X\" and "Software\X" name the same
// key. A path made only of backslashes becomes empty, which parse skips.
QString normalizedPath(QString path)
{
    while (path.startsWith(u'\\'))
        path.remove(0, 1);
    while (path.endsWith(u'\\'))
        path.chop(1);
    return path;
}

QString quoted(const QString& s)
{
    QString out = s;
    // Backslashes are escaped first so the backslashes added for quotes are not doubled. Line
    // breaks are escaped because parse splits the text on them; for example, a"b becomes "a\"b".
    out.replace(u'\\', QStringLiteral("\\\\")).replace(u'"', QStringLiteral("\\\""));
    out.replace(u'\n', QStringLiteral("\\n")).replace(u'\r', QStringLiteral("\\r"));
    return u'"' + out + u'"';
}

// Reads a quoted string starting at pos; returns false when it is not well formed.
bool unquote(const QString& line, qsizetype& pos, QString& out)
{
    if (pos >= line.size() || line[pos] != u'"')
        return false;
    out.clear();
    for (++pos; pos < line.size(); ++pos) {
        const QChar c = line[pos];
        if (c == u'"') {
            ++pos;
            return true;
        }
        if (c == u'\\') {
            if (++pos >= line.size())
                return false;
            const QChar e = line[pos];
            out += e == u'n' ? QChar(u'\n') : e == u'r' ? QChar(u'\r') : e;
        } else {
            out += c;
        }
    }
    // The closing quote never came, so the string is rejected.
    return false;
}

} // namespace

Registry::Registry()
{
    QFile file(filePath());
    // A file that cannot be opened leaves the store empty.
    if (file.open(QIODevice::ReadOnly))
        m_store = parse(file.read(4 * 1024 * 1024)); // settings are small; a huge file is damage
}

Registry::~Registry()
{
    try {
        Flush();
    } catch (const LumacetError&) {
        // Release must not fail; the caller flushes explicitly where an error matters.
    }
}

QString Registry::filePath()
{
    QString base = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (base.isEmpty())
        base = QDir::homePath() + QStringLiteral("/.config");
    return base + QStringLiteral("/Tamsel/registry.reg");
}

bool Registry::OpenKey(const QString& path, bool create)
{
    const QString p = normalizedPath(path);
    const QString lower = p.toLower();
    if (!m_store.contains(lower)) {
        if (!create)
            return false;
        // The key is stored under its lower-case path but keeps the spelling given here, which
        // serialize writes out.
        m_store.insert(lower, Key{p, {}});
        // A new key marks the store dirty but not m_mustStore, so losing it on Flush is no error.
        m_dirty = true;
    }
    // m_current changes only on success; after a failed open, the previous key stays current.
    m_current = lower;
    return true;
}

const Registry::Value* Registry::find(const QString& name) const
{
    auto key = m_store.constFind(m_current);
    if (key == m_store.constEnd())
        return nullptr;
    auto it = key->values.constFind(name.toLower());
    return it == key->values.constEnd() ? nullptr : &it->second;
}

Registry::Key& Registry::currentKey()
{
    auto it = m_store.find(m_current);
    if (it == m_store.end())
        throw LumacetError(QStringLiteral("No registry key is open."));
    return *it;
}

bool Registry::ValueExists(const QString& name) const { return find(name) != nullptr; }

qint32 Registry::ReadInteger(const QString& name) const
{
    const Value* v = find(name);
    if (!v || v->type != Value::Type::Integer)
        throw LumacetError(QStringLiteral("Invalid data type for '%1'").arg(name));
    return v->integer;
}

QString Registry::ReadString(const QString& name) const
{
    const Value* v = find(name);
    if (!v || v->type != Value::Type::String)
        throw LumacetError(QStringLiteral("Invalid data type for '%1'").arg(name));
    return v->string;
}

void Registry::WriteInteger(const QString& name, qint32 value, Write how)
{
    Value v;
    v.integer = value;
    // insert replaces any value whose name differs only in case, and the latest spelling of the
    // name is kept.
    currentKey().values.insert(name.toLower(), {name, v});
    m_dirty = true;
    // A quiet write never clears a plain write that is already pending.
    m_mustStore = m_mustStore || how == Write::Plain;
}

void Registry::WriteString(const QString& name, const QString& value)
{
    Value v;
    v.type = Value::Type::String;
    v.string = value;
    currentKey().values.insert(name.toLower(), {name, v});
    m_dirty = true;
    m_mustStore = true;
}

void Registry::Flush()
{
    if (!m_dirty)
        return;
    const QString path = filePath();
    try {
        QDir().mkpath(QFileInfo(path).absolutePath());
        writeFileReplacing(path, serialize(m_store));
    } catch (const LumacetError&) {
        // Defaults filled in at start-up are filled in again next time: an
        // unwritable settings folder is no reason to trouble the user then.
        if (m_mustStore)
            throw;
    }
    // When the error is rethrown, this line is skipped, so the flags stay set and the destructor
    // tries again.
    m_dirty = m_mustStore = false;
}

QByteArray Registry::serialize(const Store& store)
{
    QString text = QStringLiteral("Tamsel registry 1\r\n");
    for (const Key& key : store) {
        text += QStringLiteral("\r\n[%1]\r\n").arg(key.path);
        for (const auto& [name, value] : key.values) {
            text += quoted(name) + u'=';
            if (value.type == Value::Type::Integer)
                text += QStringLiteral("dword:%1").arg(quint32(value.integer), 8, 16, QChar(u'0'));
            else
                text += quoted(value.string);
            text += QStringLiteral("\r\n");
        }
    }
    return text.toUtf8();
}

Registry::Store Registry::parse(const QByteArray& bytes)
{
    // Lines that cannot be read are skipped: a damaged file loses only what is damaged.
    Store store;
    Key* key = nullptr;
    // Accepts CRLF, lone CR and lone LF line ends alike.
    const QStringList lines = QString::fromUtf8(bytes).split(QRegularExpression(QStringLiteral("\r\n|\r|\n")));
    for (const QString& raw : lines) {
        const QString line = raw.trimmed();
        if (line.startsWith(u'[') && line.endsWith(u']')) {
            const QString path = normalizedPath(line.mid(1, line.size() - 2));
            if (path.isEmpty()) {
                key = nullptr;
                continue;
            }
            // A repeated section merges into the same key, and its path takes the latest spelling.
            key = &store[path.toLower()];
            key->path = path;
            continue;
        }
        if (!key || !line.startsWith(u'"'))
            continue;
        qsizetype pos = 0;
        QString name;
        if (!unquote(line, pos, name) || pos >= line.size() || line[pos] != u'=')
            continue;
        ++pos;
        Value value;
        if (line.mid(pos).startsWith(QStringLiteral("dword:"))) {
            bool ok = false;
            const QString hex = line.mid(pos + 6);
            const quint32 n = hex.size() <= 8 ? hex.toUInt(&ok, 16) : 0;
            if (!ok)
                continue;
            value.integer = qint32(n);
        } else {
            value.type = Value::Type::String;
            // The closing quote must end the trimmed line; any trailing text drops the line.
            if (!unquote(line, pos, value.string) || pos != line.size())
                continue;
        }
        // A later line with the same name, in any case, replaces the earlier one.
        key->values.insert(name.toLower(), {name, value});
    }
    return store;
}
