// What the quick look decodes of a large photo: the reduction that covers the view
// and, at scales where only a part is in sight, that part of the stored picture.
#include "TestPictures.h"
#include "adjust/Orientation.h"
#include "app/QuickLook.h"

#include <gtest/gtest.h>

namespace {

// Every orientation: the stored part StoredRect names, turned upright, is exactly the
// upright part asked for, and UprightRect takes it back there.
TEST(QuickLook, StoredPartsTurnUprightIntoThePartAskedFor)
{
    const QImage stored = testpics::gradient(13, 7);
    const QRect asked[] = {QRect(0, 0, 4, 3), QRect(2, 1, 5, 4), QRect(0, 0, 1, 1), QRect(3, 2, 2, 5)};
    for (int orientation = 1; orientation <= 8; ++orientation) {
        QImage upright = stored;
        TurnUpright(upright, orientation);
        ASSERT_EQ(upright.size(), quicklook::UprightSize(orientation, stored.size())) << orientation;
        for (const QRect& part : asked) {
            if (!upright.rect().contains(part))
                continue;
            const QRect from = quicklook::StoredRect(orientation, stored.size(), part);
            QImage piece = stored.copy(from);
            TurnUpright(piece, orientation);
            EXPECT_TRUE(testpics::samePixels(piece, upright.copy(part))) << "orientation " << orientation;
            EXPECT_EQ(quicklook::UprightRect(orientation, stored.size(), from), part) << "orientation " << orientation;
        }
    }
}

TEST(QuickLook, TheSmallestReductionThatStillCoversTheScale)
{
    const struct {
        double scale;
        int denominator;
    } cases[] = {{1.0, 1}, {0.51, 1}, {0.5, 2}, {0.26, 2}, {0.25, 4}, {0.13, 4}, {0.125, 8}, {0.02, 8}, {2.0, 1}};
    for (const auto& c : cases)
        EXPECT_EQ(PictureIO::PreviewDenominator(c.scale), c.denominator) << c.scale;
}

TEST(QuickLook, PlansTheWholePictureWhenItIsAllInSightAndElseThePartInSight)
{
    const struct {
        QSize stored;
        int orientation;
        double scale;
        QSize view;
        int denominator;
        QRect part; // empty: the whole picture
    } cases[] = {
        {{12000, 8000}, 1, 0.075, {900, 600}, 8, {}},                 // fit
        // with a slack of 64 screen pixels beyond the view
        {{12000, 8000}, 1, 0.25, {900, 600}, 4, {0, 0, 3856, 2656}},   // zoomed out, part in sight
        {{12000, 8000}, 1, 1.0, {900, 600}, 1, {0, 0, 964, 664}},      // actual size
        {{8000, 12000}, 6, 1.0, {900, 600}, 1, {0, 11036, 664, 964}},  // lying: the upright corner is stored at the bottom
        {{12000, 8000}, 3, 1.0, {900, 600}, 1, {11036, 7336, 964, 664}},
        {{800, 600}, 1, 1.0, {800, 700}, 1, {}},                       // smaller than the view
    };
    for (const auto& c : cases) {
        const PictureIO::PreviewPlan plan = quicklook::Plan(c.stored, c.orientation, c.scale, c.view);
        EXPECT_EQ(plan.denominator, c.denominator) << c.scale;
        EXPECT_EQ(plan.part, c.part) << c.orientation << " at " << c.scale;
    }
    EXPECT_EQ(quicklook::Plan({12000, 8000}, 1, 1.0, {}).denominator, 0); // no view yet: no look
}

} // namespace
