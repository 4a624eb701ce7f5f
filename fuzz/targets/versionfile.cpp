// The version file from the maker's web server. Each number read is -1 or a
// value written in decimal in the file; the numbers written back as a version
// file read as the same; any four numbers format without fault.
#include "FuzzCheck.h"

#include "support/VersionFile.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

bool same(const TVersionNumbers& a, const TVersionNumbers& b)
{
    return a.Major == b.Major && a.Minor == b.Minor && a.Maintenance == b.Maintenance && a.Build == b.Build;
}

QByteArray versionFile(const TVersionNumbers& v)
{
    return "[Lumacet]\r\nMajorVersion=" + QByteArray::number(v.Major) + "\r\nMinorVersion="
        + QByteArray::number(v.Minor) + "\r\nMaintenance=" + QByteArray::number(v.Maintenance)
        + "\r\nBuild=" + QByteArray::number(v.Build) + "\r\n";
}

void checkFormat(const TVersionNumbers& v)
{
    const QString text = FormatVersion(v.Major, v.Minor, v.Maintenance, v.Build);
    const QString head = QString::number(v.Major) + u'.' + QString::number(v.Minor) + u'.';
    FUZZ_CHECK(text.startsWith(head) && text.size() > head.size(), "a version is major.minor.letter");
    if (v.Build > 0)
        FUZZ_CHECK(text == head + text.at(head.size()) + QString::number(v.Build), "a beta ends in its build");
    else
        FUZZ_CHECK(text.size() == head.size() + 1, "a release ends in its letter");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const TVersionNumbers read = ReadVersionFile(bytes);
    for (const qint32 n : {read.Major, read.Minor, read.Maintenance, read.Build})
        FUZZ_CHECK(n == -1 || bytes.contains(QByteArray::number(std::llabs(n))), "a number read is in the file");
    FUZZ_CHECK(same(ReadVersionFile(versionFile(read)), read), "the numbers written back read the same");
    checkFormat(read);

    // The input's first bytes as four numbers of any value.
    TVersionNumbers any{};
    std::memcpy(&any, data, std::min(size, sizeof any));
    FUZZ_CHECK(same(ReadVersionFile(versionFile(any)), any), "any numbers written read the same");
    checkFormat(any);
    return 0;
}
