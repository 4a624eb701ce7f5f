// The saved text list. The items of any bytes hold no line break and no NUL,
// and written back they read as the same items; sorted, they stay sorted
// through a write and a read, and each is found where the dialogs look for it.
#include "FuzzCheck.h"

#include "text/SavedTextStore.h"

#include <cstddef>
#include <cstdint>

namespace {

bool sorted(const QStringList& items)
{
    for (qsizetype i = 1; i < items.size(); ++i)
        if (TextItemLess(items[i], items[i - 1]))
            return false;
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const QStringList items = ParseSavedText(bytes);
    for (const QString& item : items)
        FUZZ_CHECK(!item.contains(u'\r') && !item.contains(u'\n') && !item.contains(QChar(0)),
                   "no item holds a line break or a NUL");
    FUZZ_CHECK(ParseSavedText(FormatSavedText(items)) == items, "the items written back read the same");

    QStringList ordered = items;
    SortTextItems(ordered);
    FUZZ_CHECK(sorted(ordered), "sorting orders the items");
    FUZZ_CHECK(ParseSavedText(FormatSavedText(ordered)) == ordered, "a sorted list reads back in its order");
    for (qsizetype i = 0; i < ordered.size(); ++i) {
        const qsizetype found = IndexOfTextItem(ordered, ordered[i]);
        FUZZ_CHECK(found >= 0 && found <= i && SameTextItem(ordered[found], ordered[i]), "an item is found");
        const qsizetype at = SortedTextItemPosition(ordered, ordered[i]);
        FUZZ_CHECK(at > i && (at == ordered.size() || TextItemLess(ordered[i], ordered[at])),
                   "an item goes after its equals and before every greater one");
    }
    return 0;
}
