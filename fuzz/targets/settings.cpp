// The settings file. What loads writes back to a file that loads to the same
// values and writes back the same bytes; whatever window placement it holds
// fits the desktop without overflow.
#include "FuzzCheck.h"

#include "app/Common.h"
#include "platform/Registry.h"

#include <cstddef>
#include <cstdint>

namespace {

// Compares two stores key by key: the key sets first, so that b[key.key()] below only looks up
// keys b has; then each key's path and value-name set; then each value's stored name, type,
// integer and string.
bool same(const Registry::Store& a, const Registry::Store& b)
{
    if (a.keys() != b.keys())
        return false;
    for (auto key = a.cbegin(); key != a.cend(); ++key) {
        const Registry::Key& other = b[key.key()];
        if (key->path != other.path || key->values.keys() != other.values.keys())
            return false;
        for (auto v = key->values.cbegin(); v != key->values.cend(); ++v) {
            const auto& [name, value] = v.value();
            const auto& [otherName, otherValue] = other.values[v.key()];
            if (name != otherName || value.type != otherValue.type || value.integer != otherValue.integer
                || value.string != otherValue.string)
                return false;
        }
    }
    return true;
}

// Looks the value up under the lower-cased name, so "Left" is found as "left". A missing value or
// one that is not an integer gives fallback.
qint32 integer(const Registry::Key& key, const char* name, qint32 fallback)
{
    const auto it = key.values.constFind(QString::fromLatin1(name).toLower());
    return it != key.values.cend() && it->second.type == Registry::Value::Type::Integer ? it->second.integer
                                                                                         : fallback;
}

void checkPlacement(const Registry::Store& store)
{
    // The path is written lower-cased, as integer() lower-cases value names for lookup.
    const auto key = store.constFind(QStringLiteral("software\\tamsel\\lumacet\\notes\\appwindow"));
    if (key == store.cend())
        return;
    // A fixed 1920 by 1080 desktop at the origin is the area every placement must end up inside.
    const QRect desktop(0, 0, 1920, 1080);
    int left = integer(*key, "Left", 0), top = integer(*key, "Top", 0);
    // The fallbacks stand in for values the file lacks, so a key with no values still gets a
    // placement to fit.
    int width = integer(*key, "Width", 1064), height = integer(*key, "Height", 733);
    FitBoundsToDesktop(left, top, width, height, desktop);
    // The sums are taken in qint64 so that a huge left or top cannot overflow in the check itself.
    FUZZ_CHECK(left >= 0 && width >= 0 && qint64(left) + width <= desktop.width(), "the window fits across");
    FUZZ_CHECK(top >= 0 && height >= 0 && qint64(top) + height <= desktop.height(), "the window fits down");
    const int panel = FitPanelWidth(integer(*key, "ImageObjectPanelWidth", 125), 2, width);
    // qMax(width, 2) lets a window narrower than the two-pixel minimum still pass when the panel
    // is held at 2.
    FUZZ_CHECK(panel >= 2 && panel <= qMax(width, 2), "the gallery fits the window");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const Registry::Store store = Registry::parse(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
    // Parsing the written bytes must give an equal store, and writing that store again must give
    // the same bytes, so one round trip reaches a fixed point.
    const QByteArray written = Registry::serialize(store);
    const Registry::Store again = Registry::parse(written);
    FUZZ_CHECK(same(store, again), "the file written back loads to the same values");
    FUZZ_CHECK(Registry::serialize(again) == written, "writing back is stable");
    // Placement is checked on the store parsed from the raw input, not on the round-tripped one.
    checkPlacement(store);
    return 0;
}
