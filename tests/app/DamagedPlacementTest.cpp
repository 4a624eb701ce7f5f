// Placement values are read from a file anyone can edit: any 32-bit value must
// give a window on the desktop with a usable picture area and gallery.
#include "app/MainWindowFixture.h"

#include "app/Common.h"
#include "platform/Registry.h"

#include <QSplitter>

#include <climits>

namespace {
// Writes each named integer under the window's settings key, creating the key if needed, and
// flushes so that the next window opened reads these values.
void storePlacement(const std::vector<std::pair<const char*, qint32>>& values)
{
    Registry registry;
    registry.OpenKey(QStringLiteral("\\Software\\Tamsel\\Lumacet\\Notes\\AppWindow"), true);
    for (const auto& [name, value] : values)
        registry.WriteInteger(QString::fromLatin1(name), value);
    registry.Flush();
}

// Reads back the gallery width that the window wrote on closing; the key is not created here.
qint32 storedPanelWidth()
{
    Registry registry;
    registry.OpenKey(QStringLiteral("\\Software\\Tamsel\\Lumacet\\Notes\\AppWindow"), false);
    return registry.ReadInteger(QStringLiteral("ImageObjectPanelWidth"));
}
} // namespace

TEST_F(MainWindowTest, ExtremePlacementValuesGiveAUsableWindowOnTheDesktop)
{
    struct Case {
        const char* what;
        std::vector<std::pair<const char*, qint32>> values;
        int panelWidth; // 0: as wide as the window allows; -1: what the smallest window holds
    };
    const Case cases[] = {
        {"widest and tallest", {{"Left", 268}, {"Top", 10}, {"Width", INT_MAX}, {"Height", INT_MAX}}, 125},
        {"far off and negative", {{"Left", INT_MIN}, {"Top", INT_MAX}, {"Width", -1}, {"Height", INT_MIN}}, -1},
        {"widest gallery", {{"ImageObjectPanelWidth", INT_MAX}}, 0},
        {"negative gallery", {{"ImageObjectPanelWidth", INT_MIN}}, 2},
        {"ordinary gallery", {{"ImageObjectPanelWidth", 300}}, 300},
    };
    const QRect desktop = DesktopRect();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Settings persist between cases, so each case first restores ordinary values and then
        // overwrites only the ones it damages.
        storePlacement({{"Left", 20}, {"Top", 20}, {"Width", 900}, {"Height", 700}, {"ImageObjectPanelWidth", 125}});
        storePlacement(c.values);
        open();
        const QRect frame = window->frameGeometry();
        EXPECT_TRUE(desktop.contains(frame.topLeft())) << frame.x() << "," << frame.y();
        EXPECT_LE(frame.width(), desktop.width());
        EXPECT_LE(frame.height(), desktop.height());

        auto* splitter = control<QSplitter>("splImageObjects");
        const QList<int> sizes = splitter->sizes();
        const int gallery = control("pnlObjects")->width();
        const int pictureArea = control("Panel_Image")->width();
        EXPECT_GE(pictureArea, control("Panel_Image")->minimumSizeHint().width()) << "the picture area shows";
        // Summed in 64 bits so that huge splitter sizes cannot wrap round and pass the check.
        EXPECT_LE(qint64(sizes.value(0)) + sizes.value(1) + splitter->handleWidth(), splitter->width());
        EXPECT_LE(gallery, splitter->width()) << "the gallery fits the window";
        if (c.panelWidth > 0)
            EXPECT_EQ(gallery, c.panelWidth);
        else if (c.panelWidth == 0)
            EXPECT_GT(gallery, 125) << "the gallery takes what room there is";
        else
            EXPECT_TRUE(gallery >= 2 && gallery <= 125) << gallery;
        // Closing writes the placement back; ASSERT stops the case if the close is refused, since
        // nothing would then be written to compare.
        ASSERT_TRUE(window->close());
        EXPECT_EQ(storedPanelWidth(), gallery) << "what is written back is what was shown";
        // Destroys the window so the next open builds a new one that reads the new settings.
        window.reset();
    }
}
