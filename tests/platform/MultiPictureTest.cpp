/*
 * Checks that multipicture::Entries turns an index payload into entries of attributes, size and
 * offset, and that it gives nothing for a payload that breaks its own bounds. Payloads come from
 * the IndexPayload fixture, in both byte orders for reading and as byte-level edits of one valid
 * payload for refusal.
 */
#include "MultiPictureFixture.h"
#include "platform/MultiPicture.h"

#include <gtest/gtest.h>

#include <functional>

using multipicturefix::IndexPayload;

TEST(MultiPicture, ReadsTheEntriesInEitherByteOrder)
{
    // Each row is attributes, size and offset, in the order Entries reports them.
    const std::vector<std::array<uint32_t, 3>> stated{{0x20030000u, 5000, 0}, {0x00010001u, 700, 4990}, {0x00010002u, 900, 5690}};
    for (const bool big : {false, true}) {
        const std::vector<multipicture::Entry> entries = multipicture::Entries(IndexPayload(stated, big));
        // ASSERT ends the test on a wrong count, so the indexing below never runs past the vector.
        ASSERT_EQ(entries.size(), 3u) << big;
        for (size_t i = 0; i < 3; ++i) {
            EXPECT_EQ(entries[i].attributes, stated[i][0]);
            EXPECT_EQ(entries[i].size, stated[i][1]);
            EXPECT_EQ(entries[i].offset, stated[i][2]);
        }
        EXPECT_FALSE(entries[0].isLargePreview());
        EXPECT_TRUE(entries[1].isLargePreview());
        EXPECT_TRUE(entries[2].isLargePreview());
    }
}

// Every way an index can break its own bounds gives no entries, and no read beyond it.
TEST(MultiPicture, ABrokenIndexGivesNoEntries)
{
    const QByteArray good = IndexPayload({{0x20030000u, 5000, 0}, {0x00010002u, 900, 5690}}, false);
    // Copies the good payload and overwrites bytes from at, keeping its length. By the case names,
    // 12 + 2 + 24 is where the entries field starts, with its type 2 bytes in, its count 4 in and
    // its offset 8 in.
    const auto changed = [&](int at, QByteArray bytes) { return QByteArray(good).replace(at, bytes.size(), bytes); };
    const struct {
        const char* what;
        QByteArray payload;
    } cases[] = {
        {"another APP2 use", QByteArray("ICC_PROFILE").append(good.mid(4))},
        {"no byte order", changed(4, QByteArray("XX*\0", 4))},
        {"cut inside the header", good.left(9)},
        {"the directory beyond the end", changed(8, QByteArray("\xF0\xFF\x00\x00", 4))},
        {"more fields than there are", changed(12, QByteArray("\xFF\x00", 2))},
        {"entries of another type", changed(12 + 2 + 24 + 2, QByteArray("\x04\x00", 2))},
        {"a count that is no whole number of entries", changed(12 + 2 + 24 + 4, QByteArray("\x21\x00\x00\x00", 4))},
        {"too many entries", changed(12 + 2 + 24 + 4, QByteArray("\x10\x04\x00\x00", 4))},
        {"entries beyond the end", good.left(good.size() - 1)},
        {"entries far beyond the end", changed(12 + 2 + 24 + 8, QByteArray("\xFF\xFF\xFF\x7F", 4))},
        {"no entries field", changed(12 + 2 + 24, QByteArray("\x03\xB0", 2))},
        {"empty", QByteArray()},
    };
    for (const auto& c : cases)
        EXPECT_TRUE(multipicture::Entries(c.payload).empty()) << c.what;
    // The untouched payload still gives both entries, so each empty result above comes from its
    // edit.
    EXPECT_EQ(multipicture::Entries(good).size(), 2u);
}
