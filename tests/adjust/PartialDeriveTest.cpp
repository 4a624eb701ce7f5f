#include "adjust/ColorAdjustment.h"
#include "adjust/PartialDerive.h"

#include "TestPictures.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>


namespace {

constexpr QRgb Untouched = 0xFF345678; // a colour the derive of LargePicture never gives at the samples

// Above a megapixel, so the rows outside the visible part are left to workers.
QImage LargePicture()
{
    QImage picture(1200, 1000, QImage::Format_RGB32);
    for (int y = 0; y < picture.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(picture.scanLine(y));
        for (int x = 0; x < picture.width(); ++x)
            row[x] = qRgb((x * 3 + y) & 255, (y * 5) & 255, (x ^ y) & 255);
    }
    return picture;
}

QImage WholeDerive(const QImage& work, int b, int c, int s)
{
    QImage out;
    DeriveAdjustedPicture(work, out, b, c, s);
    return out;
}

// A buffer of the picture's size filled with one colour.
QImage UntouchedBuffer(QSize size)
{
    QImage out(size, QImage::Format_RGB32);
    out.fill(Untouched);
    return out;
}

class PartialDeriveTest : public testing::Test {
protected:
    void TearDown() override { adjust::PartialDerive::HoldWorkers(false); }
};

// With the workers held, only the part asked for is derived, exactly; finish
// then gives the whole-picture derive.
TEST_F(PartialDeriveTest, DerivesThePartAskedForFirstThenTheWholePicture)
{
    adjust::PartialDerive::HoldWorkers(true);
    const QImage work = LargePicture();
    const QRect whole = work.rect();
    const QImage expected = WholeDerive(work, 30, -20, 45);
    const struct {
        const char* name;
        QRect visible;
    } cases[] = {
        {"top", QRect(0, 0, 1200, 300)},
        {"middle, narrow", QRect(500, 420, 10, 100)},
        {"corner, reaching past the picture", QRect(700, 990, 5000, 400)},
        {"nothing in sight", QRect()},
        {"outside the picture", QRect(1300, 0, 100, 100)},
    };
    const QPoint samples[] = {{0, 0}, {1199, 0}, {0, 999}, {1199, 999}, {600, 500}, {1150, 450}, {100, 450}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        adjust::PartialDerive derive;
        QImage out = UntouchedBuffer(work.size());
        const uchar* buffer = out.constBits();
        derive.start(work, out, 30, -20, 45, c.visible);
        EXPECT_EQ(out.constBits(), buffer) << "the buffer is reused";
        const QRect inside = c.visible & whole;
        if (!inside.isEmpty()) { // copy() of an empty rectangle copies everything
            EXPECT_EQ(out.copy(inside), expected.copy(inside));
        }
        EXPECT_FALSE(derive.complete());
        // Pixels farther than a chunk from the visible part wait for workers or a later request.
        const QRect near = inside.adjusted(-adjust::PartialDerive::ChunkWidth, -adjust::PartialDerive::ChunkHeight,
                                           adjust::PartialDerive::ChunkWidth, adjust::PartialDerive::ChunkHeight);
        for (const QPoint& p : samples) {
            if (inside.isEmpty() || !near.contains(p)) {
                EXPECT_EQ(out.pixel(p), Untouched) << p.x() << ", " << p.y();
            }
        }

        const QRect exposed(300, 600, 700, 50); // as a scroll would expose it
        derive.ensureDerived(exposed);
        EXPECT_EQ(out.copy(exposed), expected.copy(exposed));
        derive.finish();
        EXPECT_TRUE(derive.complete());
        EXPECT_EQ(out, expected);
    }
}

// Reports in quick succession: each restarts the running pass, and the picture
// ends as the whole derive of the last values, also when rows are asked for
// while the workers run.
TEST_F(PartialDeriveTest, RestartedPassesEndAsTheLastValues)
{
    const QImage work = LargePicture();
    adjust::PartialDerive derive;
    QImage out;
    const int values[][3] = {{10, 0, 0}, {10, 20, 0}, {-40, 20, 60}, {0, 0, 0}, {55, -30, -70}};
    for (const auto& v : values) {
        derive.start(work, out, v[0], v[1], v[2], QRect(0, 300, 1200, 200));
        derive.ensureDerived(QRect(0, 800, 1200, 100));
    }
    derive.finish();
    EXPECT_TRUE(testpics::samePixels(out, WholeDerive(work, 55, -30, -70)));
}

// Once abandon returns, no worker writes the buffer any more; the same workers
// then serve passes into other buffers.
TEST_F(PartialDeriveTest, AfterAbandonTheBufferIsTheCallers)
{
    const QImage work = LargePicture();
    adjust::PartialDerive derive;
    for (int round = 0; round < 20; ++round) {
        QImage out;
        derive.start(work, out, round, 0, 0, QRect(0, 0, 10, 10));
        derive.abandon();
        out.fill(Untouched);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        ASSERT_TRUE(testpics::samePixels(out, UntouchedBuffer(work.size()))) << "round " << round;
    }
    QImage out;
    derive.start(work, out, 55, -30, -70, QRect(0, 0, 10, 10));
    derive.finish();
    EXPECT_TRUE(testpics::samePixels(out, WholeDerive(work, 55, -30, -70)));
}

TEST_F(PartialDeriveTest, SmallPicturesAreDerivedWhole)
{
    adjust::PartialDerive::HoldWorkers(true);
    const QImage work = testpics::gradient(300, 200);
    adjust::PartialDerive derive;
    QImage out;
    derive.start(work, out, -25, 40, 15, QRect(0, 0, 10, 10));
    EXPECT_TRUE(derive.complete());
    EXPECT_TRUE(testpics::samePixels(out, WholeDerive(work, -25, 40, 15)));

    derive.start(QImage(), out, 1, 2, 3, QRect());
    EXPECT_TRUE(out.isNull());
}

// The first report after the shown picture shared the working picture takes
// the buffer made beforehand when it has the picture's size, and never writes
// the working picture.
TEST_F(PartialDeriveTest, FirstReportTakesThePreparedBufferOfItsSize)
{
    const QImage work = LargePicture();
    const QImage expected = WholeDerive(work, 12, 34, -56);
    const QImage pristine = work.copy();
    const QSize sizes[] = {work.size(), work.size().transposed(), QSize()};
    for (const QSize& prepared : sizes) {
        SCOPED_TRACE(prepared.width());
        adjust::PartialDerive derive;
        derive.prepareBuffer(prepared);
        QImage shown = work; // shared, as after opening
        derive.start(work, shown, 12, 34, -56, QRect(0, 0, 400, 300));
        derive.finish();
        EXPECT_NE(shown.constBits(), work.constBits());
        EXPECT_TRUE(testpics::samePixels(shown, expected));
        EXPECT_EQ(work, pristine);
    }
}

// A report matches the last one only with the same values, the same working
// picture and the picture that derive produced still shown.
TEST_F(PartialDeriveTest, KnowsWhenTheShownPictureIsAlreadyTheDerive)
{
    const QImage work = testpics::gradient(64, 48);
    adjust::PartialDerive derive;
    QImage shown;
    derive.start(work, shown, 5, 6, 7, QRect());
    EXPECT_FALSE(derive.alreadyShows(work, shown, 5, 6, 7)) << "not handed over yet";
    derive.noteShown(shown);
    EXPECT_TRUE(derive.alreadyShows(work, shown, 5, 6, 7));

    const QImage otherWork = work.copy();
    QImage changedShown = shown;
    changedShown.setPixel(0, 0, 0); // detaches: another picture is shown
    struct Case {
        const char* name;
        const QImage& work;
        const QImage& shown;
        int b, c, s;
    };
    const Case cases[] = {
        {"brightness", work, shown, 4, 6, 7},
        {"contrast", work, shown, 5, 7, 7},
        {"saturation", work, shown, 5, 6, 8},
        {"another working picture", otherWork, shown, 5, 6, 7},
        {"another picture shown", work, changedShown, 5, 6, 7},
    };
    for (const Case& c : cases)
        EXPECT_FALSE(derive.alreadyShows(c.work, c.shown, c.b, c.c, c.s)) << c.name;

    derive.forgetShown();
    EXPECT_FALSE(derive.alreadyShows(work, shown, 5, 6, 7));
}

} // namespace
