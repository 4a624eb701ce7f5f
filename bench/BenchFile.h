#pragma once
// A picture file written once per run into a temporary folder that lives as long.
#include <QByteArray>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

struct BenchFile {
    explicit BenchFile(const QString& name) : path(dir.filePath(name)), nativePath(QFile::encodeName(path)) {}
    // After the file is written.
    void noteSize() { bytes = QFile(path).size(); }

    QTemporaryDir dir;
    QString path;
    QByteArray nativePath; // for fopen
    qint64 bytes = 0;
};
