#pragma once
// Files for the saved text tests: bytes in and out; FileSizeLimit makes a write run
// out of room halfway.
#include <QByteArray>
#include <QFile>
#include <QString>

#include "FileSizeLimit.h"

namespace savedtextfiles {

inline QByteArray contents(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}

inline void put(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size())
        throw std::runtime_error("cannot write a test file");
}

} // namespace savedtextfiles
