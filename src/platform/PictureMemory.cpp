/*
 * Makes new pictures, throwing std::bad_alloc when QImage cannot allocate, and on Linux marks
 * large buffers for huge pages; also reads the system's MemAvailable figure.
 */
#include "platform/PictureMemory.h"

#include <QFile>

#include <cstdint>
#include <new>

#if defined(__linux__)
#include <sys/mman.h>
#endif

QImage NewPicture(int width, int height, QImage::Format format)
{
    QImage picture(width, height, format);
    if (picture.isNull())
        throw std::bad_alloc();
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    constexpr uintptr_t HugePage = uintptr_t(2) << 20;
    const qsizetype size = picture.sizeInBytes();
    // Only buffers of at least 8 MiB (four huge pages) get the hint.
    if (size >= qsizetype(4 * HugePage)) {
        // constBits: no detach, no touch. Only whole 2 MiB pages inside the buffer
        // can be huge; the hint is harmless where the kernel cannot follow it.
        const auto begin = reinterpret_cast<uintptr_t>(picture.constBits());
        // Start rounds up and end rounds down to 2 MiB: begin 0x100100 with 10 MiB gives first
        // 0x200000, last 0xA00000, so four huge pages.
        const uintptr_t first = (begin + HugePage - 1) & ~(HugePage - 1);
        const uintptr_t last = (begin + uintptr_t(size)) & ~(HugePage - 1);
        if (last > first)
            madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
    }
#endif
    return picture;
}


qint64 AvailableMemory()
{
    QFile meminfo(QStringLiteral("/proc/meminfo"));
    if (!meminfo.open(QIODevice::ReadOnly))
        return -1;
    // "MemAvailable:   12345678 kB"
    for (QByteArray line = meminfo.readLine(); !line.isEmpty(); line = meminfo.readLine()) {
        if (!line.startsWith("MemAvailable:"))
            continue;
        bool ok = false;
        // mid(13) skips "MemAvailable:"; the first field left is the kB count, and a failed parse
        // or negative value gives -1.
        const qint64 kib = line.mid(13).trimmed().split(' ').value(0).toLongLong(&ok);
        return ok && kib >= 0 ? kib * 1024 : -1;
    }
    return -1;
}
