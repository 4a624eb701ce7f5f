#pragma once
// Which files the editor opens, and what it says about the others.
#include <QString>

// True for a path ending in ".jpg" or ".jpeg", in any case (from its last ".").
bool HasJpegExtension(const QString& path);
// The refusal of any other file.
QString UnsupportedFileTypeMessage();
