// The last used properties of every kind of annotation survive a restart.
#include "app/MainWindowFixture.h"

#include "app/AnnotationDefaults.h"
#include "platform/LumacetError.h"
#include "platform/Registry.h"

#include <QComboBox>
#include <QFile>
#include "platform/FontComboBox.h"
#include <QLineEdit>
#include <QListWidget>
#include <QSpinBox>
#include <QToolButton>
#include <QtTest/QTest>

#include <functional>
#include <iterator>
#include <limits>
#include <variant>

namespace {

// Registry path under which each kind of annotation has its own key. The leading backslash is cut
// with mid(1), and the result is lowercased when it is matched against the key names of the parsed
// file.
const QString Notes = QStringLiteral("\\Software\\Tamsel\\Lumacet\\Notes\\");
using Value = std::variant<qint32, QString>;

// One value to plant or expect under Notes plus key. The variant decides whether it is written as
// an integer or as a string, which is how the tests plant values of the wrong type.
struct Stored {
    const char* key;
    const char* name;
    std::variant<qint32, QString> value;
};

// Opens each key in turn, creating it if needed, and writes that entry's value. Several entries
// may share one key; the key is simply reopened for each.
void store(const std::vector<Stored>& values)
{
    Registry registry;
    for (const Stored& s : values) {
        registry.OpenKey(Notes + QLatin1String(s.key), true);
        if (const qint32* n = std::get_if<qint32>(&s.value))
            registry.WriteInteger(QLatin1String(s.name), *n);
        else
            registry.WriteString(QLatin1String(s.name), std::get<QString>(s.value));
    }
    // Flushed once, after every value is set and before the window that reads them is opened.
    registry.Flush();
}

// The stored value, or nothing when it is missing; a string comes back as text.
std::optional<std::variant<qint32, QString>> storedValue(const char* key, const char* name)
{
    // Opens the key without creating it, so a missing key or value gives nullopt. A check against
    // an expected value can then tell "never written" apart from "written wrong".
    Registry registry;
    if (!registry.OpenKey(Notes + QLatin1String(key), false) || !registry.ValueExists(QLatin1String(name)))
        return std::nullopt;
    // An integer read is tried first. A LumacetError from it is taken as a sign that the value
    // holds text, which is read instead. So a stored "wide" comes back as QString("wide"), and a
    // stored 5 as qint32 5.
    try {
        return registry.ReadInteger(QLatin1String(name));
    } catch (const LumacetError&) {
        return registry.ReadString(QLatin1String(name));
    }
}

// In Qt, setCurrentIndex alone does not send activated, the signal of a user's choice. It is
// emitted by hand so the window reacts as it would to a click.
void pick(QComboBox* box, int index)
{
    box->setCurrentIndex(index);
    Q_EMIT box->activated(index);
}

// One character per item, in list order: '1' when checked, otherwise '0'. Four items with the
// second and third checked give "0110".
QString ticks(const QListWidget* list)
{
    QString out;
    for (int k = 0; k < list->count(); ++k)
        out += list->item(k)->checkState() == Qt::Checked ? u'1' : u'0';
    return out;
}

// Every colour box whose choice must come back after a restart. Both the snapshot and the loop
// that changes colours walk this list.
const char* const ColorBoxes[] = {"ColorBox_ArrowFill", "ColorBox_ArrowEdge", "ColorBox_BoxFill", "ColorBox_BoxEdge",
                                  "ColorBox_CircleFill", "ColorBox_CircleEdge", "ColorBox_LineFill", "ColorBox_LineEdge",
                                  "clrTextColor", "clrTextBkColor", "clrTextOutlineColor", "clrGridLineColor",
                                  "clrGridHeadingColor"};
// Every list the user may leave at any choice (the rectangle and ellipse widths are
// the open buttons' and follow separately).
const char* const Lists[] = {"Combo_ArrowWidth", "cmbArrowHeadSize", "Combo_ArrowDirection", "Combo_LineWidth",
                             "Combo_LineDirection", "JvFontCombo", "Combo_FontSize", "cmbGridDimensions",
                             "cmbGridLineWidth", "cmbRowHeadings", "cmbColumnHeadings"};

} // namespace

// The hold sets the flag to 1 when it is built and back to 0 when the exception unwinds past it.
TEST(AnnotationDefaults, FlagHoldIsReleasedWhateverHappens)
{
    int flag = 0;
    try {
        FlagHold hold(flag);
        EXPECT_EQ(flag, 1);
        throw std::runtime_error("writing the fields failed");
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ(flag, 0);
}

// Opening the window must already have written each expected value as an integer under its key.
TEST_F(MainWindowTest, AnnotationDefaultsFirstRunCreatesEveryValueButTheFont)
{
    open();
    // What the first start must leave in each key, value for value.
    const std::vector<Stored> expected = {
        {"Arrows", "FillColor", 0x0000FFFF}, {"Arrows", "EdgeColor", 0}, {"Arrows", "Width", 5},
        {"Arrows", "Direction", 0}, {"Arrows", "HeadSize", 0}, {"Arrows", "DimW", 0}, {"Arrows", "DimH", 0},
        {"Boxes", "FillColor", 0x0000FFFF}, {"Boxes", "EdgeColor", 0}, {"Boxes", "Width", 5}, {"Boxes", "DimW", 0},
        {"Boxes", "DimH", 0},
        {"Circles", "FillColor", 0x0000FFFF}, {"Circles", "EdgeColor", 0}, {"Circles", "Width", 5},
        {"Circles", "DimW", 0}, {"Circles", "DimH", 0},
        {"Lines", "FillColor", 0x0000FFFF}, {"Lines", "EdgeColor", 0}, {"Lines", "Width", 5}, {"Lines", "Direction", 0},
        {"Lines", "DimW", 0}, {"Lines", "DimH", 0},
        {"Text", "Color", 0x0000FFFF}, {"Text", "BkColor", 536870911}, {"Text", "OutlineColor", 536870911},
        {"Text", "Size", 14}, {"Text", "Style", 1}, {"Text", "SaveText", 0}, {"Text", "DimW", 0}, {"Text", "DimH", 0},
        {"Grid", "Dimensions", 6}, {"Grid", "LineColor", 0x00FFFFFF}, {"Grid", "LineWidth", 2},
        {"Grid", "HeadingStyleRows", 1}, {"Grid", "HeadinStyleColumns", 2}, {"Grid", "HeadingColor", 0x00FFFFFF},
        {"Bitmap", "DimW", 100}, {"Bitmap", "DimH", 0}};
    // The settings file is read directly, not through Registry, so the test sees the stored form:
    // each value's type and the exact spelling of its name.
    QFile file(Registry::filePath());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << "the values are written while the window is shown";
    // The parsed store is keyed by the lowercased path without its leading backslash. Each value
    // maps from its lowercased name to the pair of the name as written and the value.
    const Registry::Store onDisk = Registry::parse(file.readAll());
    QMap<QString, int> perKey;
    for (const Stored& s : expected) {
        // Counts the expected values per key. A key holding more than that count then fails below,
        // which catches a Font value written before the first close.
        ++perKey[s.key];
        const auto key = onDisk.constFind((Notes + QLatin1String(s.key)).mid(1).toLower());
        ASSERT_NE(key, onDisk.constEnd()) << s.key;
        const auto value = key->values.constFind(QString::fromLatin1(s.name).toLower());
        ASSERT_NE(value, key->values.constEnd()) << s.key << "\\" << s.name;
        // The comparison is exact, so a name that came back in another case fails here.
        EXPECT_EQ(value->first, QLatin1String(s.name)) << "value names keep their spelling";
        EXPECT_EQ(value->second.type, Registry::Value::Type::Integer) << s.name;
        EXPECT_EQ(value->second.integer, std::get<qint32>(s.value)) << s.key << "\\" << s.name;
    }
    for (auto it = perKey.cbegin(); it != perKey.cend(); ++it)
        EXPECT_EQ(onDisk.value((Notes + it.key()).mid(1).toLower()).values.size(), it.value())
            << it.key().toStdString() << " holds nothing else (no \"Font\" before the first close)";

    // The panel shows the defaults just written: Grid Dimensions 6 appears as "6 x 6", row heading
    // style 1 as "Alpha", column style 2 as "Numeric". Empty boxes means nothing was reported.
    EXPECT_EQ(control<QComboBox>("Combo_ArrowWidth")->currentText(), QStringLiteral("5"));
    EXPECT_EQ(control<QComboBox>("cmbGridDimensions")->currentText(), QStringLiteral("6 x 6"));
    EXPECT_EQ(control<QComboBox>("cmbRowHeadings")->currentText(), QStringLiteral("Alpha"));
    EXPECT_EQ(control<QComboBox>("cmbColumnHeadings")->currentText(), QStringLiteral("Numeric"));
    EXPECT_EQ(control<QComboBox>("Combo_FontSize")->currentText(), QStringLiteral("14"));
    EXPECT_EQ(control<QSpinBox>("spinImageObjectWidth")->value(), 100);
    EXPECT_TRUE(boxes.empty());
}

TEST_F(MainWindowTest, AnnotationDefaultsStoredValuesReachPanelAndObjects)
{
    using Check = std::function<void()>;
    // Each case plants its values in an emptied file, opens the picture, runs its check, closes
    // the window and then reads back what closing stored.
    const struct Case {
        const char* what;
        std::vector<Stored> stored;
        Check check;
        std::vector<Stored> afterClose; // what closing writes back
    } cases[] = {
        {"rectangle width 0 is the open width", {{"Boxes", "Width", 0}},
         [&] {
             // A stored width of 0 is replaced by the open width. The list shows 5, and the open
             // button's Tag, read later as the next open rectangle's width, is 5 too.
             EXPECT_EQ(control<QComboBox>("Combo_BoxLineWidth")->currentText(), QStringLiteral("5"));
             EXPECT_EQ(control<QToolButton>("SpBtn_OpenBox")->property("Tag").toInt(), 5);
         },
         {{"Boxes", "Width", 5}}},
        {"rectangle width 7", {{"Boxes", "Width", 7}},
         [&] {
             EXPECT_EQ(control<QComboBox>("Combo_BoxLineWidth")->currentText(), QStringLiteral("7"));
             // A closed rectangle and then an open one are created. The open one is object 1 and
             // must take width 7 from the list.
             click("SpBtn_ClosedBox");
             click("SpBtn_OpenBox");
             ASSERT_EQ(window->objects().imageObjects().Count(), 2);
             EXPECT_EQ(static_cast<TImageShape*>(window->objects().imageObjects().Items(1))->FWidth, 7);
         },
         {{"Boxes", "Width", 7}}},
        {"ellipse width 0 is the open width", {{"Circles", "Width", 0}},
         [&] { EXPECT_EQ(control<QToolButton>("SpBtn_OpenCircle")->property("Tag").toInt(), 5); },
         {{"Circles", "Width", 5}}},
        {"style 6", {{"Text", "Style", 6}},
         [&] {
             // Style 6 ticks items 1 and 2, so each tick stands for one bit counted from bit 0: 6
             // is 2 plus 4.
             EXPECT_EQ(ticks(control<QListWidget>("CheckList_Style")), QStringLiteral("0110"));
             EXPECT_EQ(window->defaults().text().FStyle, 6);
         },
         {{"Text", "Style", 6}}},
        {"style 16", {{"Text", "Style", 16}},
         [&] {
             // 16 sets no bit among the four ticks, so the style becomes 0, and closing stores 0
             // back.
             EXPECT_EQ(ticks(control<QListWidget>("CheckList_Style")), QStringLiteral("0000"));
             EXPECT_EQ(window->defaults().text().FStyle, 0);
         },
         {{"Text", "Style", 0}}},
        {"font not installed", {{"Text", "Font", QStringLiteral("No Such Face 7")}},
         [&] { EXPECT_EQ(control<FontComboBox>("JvFontCombo")->currentIndex(), -1); },
         {{"Text", "Font", QStringLiteral("No Such Face 7")}}},
        {"colours in no list", {{"Grid", "HeadingColor", 0x00123456}, {"Arrows", "EdgeColor", 0x00ABCDEF}},
         [&] {
             // Colours found in no list are still selected exactly as stored and reach the grid
             // defaults.
             EXPECT_EQ(control<ColorBox>("clrGridHeadingColor")->selected(), 0x00123456u);
             EXPECT_EQ(control<ColorBox>("ColorBox_ArrowEdge")->selected(), 0x00ABCDEFu);
             EXPECT_EQ(window->defaults().grid().FHeadingColor, 0x00123456u);
         },
         {{"Grid", "HeadingColor", 0x00123456}, {"Arrows", "EdgeColor", 0x00ABCDEF}}},
        {"picture size", {{"Bitmap", "DimW", 240}, {"Bitmap", "DimH", 180}},
         [&] {
             EXPECT_EQ(control<QSpinBox>("spinImageObjectWidth")->value(), 240);
             EXPECT_EQ(control<QSpinBox>("spinImageObjectHeight")->value(), 180);
             EXPECT_EQ(window->defaults().bitmap().FDimH, 180);
         },
         {{"Bitmap", "DimW", 240}, {"Bitmap", "DimH", 180}}},
    };
    // One picture is written once and opened in every case.
    const QString picture = writeJpeg(QStringLiteral("a.jpg"), 400, 300);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The file is removed before each case so that values from the previous case cannot leak
        // in.
        QFile::remove(Registry::filePath());
        boxes.clear();
        store(c.stored);
        open(picture);
        c.check();
        EXPECT_TRUE(boxes.empty()) << boxTexts().join(u'|').toStdString();
        // When objects were created, closing asks a question. A No is queued so the close goes on
        // and drops them.
        if (applyEnabled())
            answers.push_back(msg::No); // drop the objects
        ASSERT_TRUE(window->close());
        // The window is destroyed before the values are read, so every write made on closing is
        // done by then.
        window.reset();
        for (const Stored& s : c.afterClose)
            EXPECT_EQ(storedValue(s.key, s.name), std::optional<Value>(s.value)) << s.key << "\\" << s.name;
    }
}

// A size that is not a number leaves the stored one in place: "x" and "" both keep 23, while "12"
// and "9" replace it.
TEST_F(MainWindowTest, AnnotationDefaultsFontSizeIsStoredWhenItIsANumber)
{
    const struct {
        const char* typed;
        qint32 stored;
    } cases[] = {{"12", 12}, {"x", 23}, {"", 23}, {"9", 9}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        QFile::remove(Registry::filePath());
        store({{"Text", "Size", 23}});
        open();
        auto* sizes = control<QComboBox>("Combo_FontSize");
        EXPECT_EQ(sizes->currentText(), QStringLiteral("23"));
        // A size found in the list is chosen as a user would choose it; any other text is typed
        // into the edit.
        const int item = sizes->findText(QLatin1String(c.typed));
        if (item >= 0)
            pick(sizes, item);
        else
            sizes->setEditText(QLatin1String(c.typed));
        ASSERT_TRUE(window->close());
        window.reset();
        EXPECT_EQ(storedValue("Text", "Size"), Value(c.stored));
    }
}

// The sizes are longer than two characters or negative, yet each must be shown and stored back
// unchanged.
TEST_F(MainWindowTest, AnnotationDefaultsFontSizeOfAnyLengthComesBackUnchanged)
{
    // The two-character limit is the user's typing only: a stored size is shown whole.
    for (const qint32 size : {100, -12, 1234}) {
        SCOPED_TRACE(size);
        QFile::remove(Registry::filePath());
        store({{"Text", "Size", size}});
        open();
        auto* sizes = control<QComboBox>("Combo_FontSize");
        EXPECT_EQ(sizes->currentText(), QString::number(size));
        ASSERT_TRUE(window->close());
        window.reset();
        EXPECT_EQ(storedValue("Text", "Size"), Value(size));
    }
    // Typing "123" into an empty edit keeps only the first two characters.
    open();
    QLineEdit* typed = control<QComboBox>("Combo_FontSize")->lineEdit();
    typed->clear();
    QTest::keyClicks(typed, QStringLiteral("123"));
    EXPECT_EQ(typed->text(), QStringLiteral("12"));
}

TEST_F(MainWindowTest, AnnotationDefaultsOfWrongTypeAreReportedOnceAndThePictureLoads)
{
    // Four values have the wrong type: three strings where numbers belong and one number where the
    // font name belongs. Direction 2 is sound.
    store({{"Arrows", "Width", QStringLiteral("wide")},
           {"Arrows", "Direction", 2},
           {"Text", "Font", 12},
           {"Text", "SaveText", QStringLiteral("yes")},
           {"Grid", "HeadinStyleColumns", QStringLiteral("Alpha")}});
    const QString picture = writeJpeg(QStringLiteral("a.jpg"));
    open(picture);
    ASSERT_EQ(boxes.size(), 1u) << boxTexts().join(u'|').toStdString();
    const QString text = boxes.front().text;
    for (const char* part : {"\"Width\"", "\\Software\\Tamsel\\Lumacet\\Notes\\Arrows", "\"wide\"", "\"Font\"",
                             "the number 12", "\"SaveText\"", "\"yes\"", "\"HeadinStyleColumns\"", "\"Alpha\""})
        EXPECT_TRUE(text.contains(QLatin1String(part))) << part << " in: " << text.toStdString();
    // Four lines in one box are joined by three line breaks.
    EXPECT_EQ(text.count(u'\n'), 3) << "one line per damaged value";
    EXPECT_EQ(window->document().fileName(), picture);
    EXPECT_TRUE(control("SpBtn_ArrowUR")->isEnabled()) << "the picture is loaded";
    // Damaged values fall back to built-ins (width 5, "Numeric", "Arial"), while sound ones are
    // read as stored.
    EXPECT_EQ(control<QComboBox>("Combo_ArrowWidth")->currentText(), QStringLiteral("5")) << "built-in width";
    EXPECT_EQ(control<QComboBox>("Combo_ArrowDirection")->currentIndex(), 2) << "the rest is read as stored";
    EXPECT_EQ(control<QComboBox>("cmbColumnHeadings")->currentText(), QStringLiteral("Numeric"));
    EXPECT_EQ(window->defaults().text().FFontName, QStringLiteral("Arial"));

    ASSERT_TRUE(window->close());
    window.reset();
    // Closing rewrites each damaged value with its proper type, so opening again reports nothing.
    EXPECT_EQ(storedValue("Arrows", "Width"), Value(5)) << "closing repairs the type";
    EXPECT_EQ(storedValue("Text", "Font"), Value(QStringLiteral("Arial")));
    boxes.clear();
    open(picture);
    EXPECT_TRUE(boxes.empty()) << boxTexts().join(u'|').toStdString();
}

TEST_F(MainWindowTest, AnnotationDefaultsOutsideTheOfferedChoicesAreBoundedAndReported)
{
    // Each case stores a number outside the list's range and expects the nearer end. For example,
    // huge gives 10 for grid line width, -3 gives 1, least gives direction 0, and 21 gives 20.
    const qint32 huge = std::numeric_limits<qint32>::max(), least = std::numeric_limits<qint32>::min();
    const struct {
        const char* key;
        const char* name;
        qint32 stored;
        const char* control;
        const char* shown;
        qint32 kept;
    } cases[] = {
        {"Grid", "LineWidth", huge, "cmbGridLineWidth", "10", 10},
        {"Arrows", "HeadSize", huge, "cmbArrowHeadSize", "Large", 2},
        {"Boxes", "Width", huge, "Combo_BoxLineWidth", "20", 20},
        {"Circles", "Width", -3, "Combo_CircleLineWidth", "1", 1},
        {"Arrows", "Width", 0, "Combo_ArrowWidth", "1", 1},
        {"Arrows", "Direction", least, "Combo_ArrowDirection", "Up Right", 0},
        {"Lines", "Width", 21, "Combo_LineWidth", "20", 20},
        {"Lines", "Direction", 4, "Combo_LineDirection", "Diagonal Down", 3},
        {"Grid", "Dimensions", huge, "cmbGridDimensions", "9 x 9", 9},
        {"Grid", "HeadingStyleRows", -1, "cmbRowHeadings", "None", 0},
        {"Grid", "HeadinStyleColumns", 3, "cmbColumnHeadings", "Numeric", 2},
    };
    // Eleven bounded values plus this type error make twelve lines in a single box, so eleven line
    // breaks, one per case.
    std::vector<Stored> stored{{"Text", "SaveText", QStringLiteral("yes")}}; // reported in the same box
    for (const auto& c : cases)
        stored.push_back({c.key, c.name, c.stored});
    store(stored);
    const QString picture = writeJpeg(QStringLiteral("a.jpg"), 400, 300);
    open(picture);
    ASSERT_EQ(boxes.size(), 1u) << boxTexts().join(u'|').toStdString();
    const QString text = boxes.front().text;
    EXPECT_TRUE(text.contains(QStringLiteral("\"SaveText\""))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("\"LineWidth\" under \\Software\\Tamsel\\Lumacet\\Notes\\Grid holds "
                                             "2147483647, outside 1 to 10; 10 is used.")))
        << text.toStdString();
    EXPECT_EQ(text.count(u'\n'), int(std::size(cases))) << "one line per damaged value";
    for (const auto& c : cases) {
        // The number is quoted whole, least included as -2147483648, and is followed by a comma.
        EXPECT_TRUE(text.contains(QStringLiteral("holds %1,").arg(c.stored))) << c.key << "\\" << c.name;
        EXPECT_EQ(control<QComboBox>(c.control)->currentText(), QLatin1String(c.shown)) << c.key << "\\" << c.name;
    }
    EXPECT_EQ(window->defaults().grid().FLineWidth, 10);
    EXPECT_EQ(window->defaults().arrow().FHeadSize, 2);

    ASSERT_TRUE(window->close());
    window.reset();
    // Closing stores the bounded value, and opening again must report nothing.
    for (const auto& c : cases)
        EXPECT_EQ(storedValue(c.key, c.name), std::optional<Value>(c.kept)) << c.key << "\\" << c.name;
    boxes.clear();
    open(picture);
    EXPECT_TRUE(boxes.empty()) << boxTexts().join(u'|').toStdString();
}

TEST_F(MainWindowTest, AnnotationDefaultsEveryPropertySurvivesARestart)
{
    const QString picture = writeJpeg(QStringLiteral("a.jpg"), 800, 600);
    bool saveTextOffered = false;
    // Records whether the dialog arrives with save ticked, then accepts with the text "Note" and
    // save ticked, so the restart can show whether that choice was kept.
    SetNewTextDialogScript([&](QString& text, bool& saveText) {
        saveTextOffered = saveText;
        text = QStringLiteral("Note");
        saveText = true;
        return int(QDialog::Accepted);
    });
    // Gathers every setting the test changes as text keyed by a name, so the states before and
    // after a restart compare entry by entry.
    const auto snapshot = [&] {
        QMap<QString, QString> s;
        for (const char* name : ColorBoxes)
            s[name] = QString::number(control<ColorBox>(name)->selected(), 16);
        for (const char* name : Lists)
            s[name] = control<QComboBox>(name)->currentText();
        for (const char* name : {"Combo_BoxLineWidth", "Combo_CircleLineWidth"})
            s[name] = control<QComboBox>(name)->currentText();
        for (const char* name : {"SpBtn_OpenBox", "SpBtn_OpenCircle"})
            s[QStringLiteral("%1 tag").arg(name)] = control(name)->property("Tag").toString();
        s["CheckList_Style"] = ticks(control<QListWidget>("CheckList_Style"));
        s["text style"] = QString::number(window->defaults().text().FStyle);
        const std::pair<const char*, TImageObject*> sized[] = {
            {"arrow", &window->defaults().arrow()}, {"box", &window->defaults().box()},
            {"circle", &window->defaults().circle()}, {"line", &window->defaults().line()},
            {"text", &window->defaults().text()}, {"picture", &window->defaults().bitmap()}};
        for (const auto& [kind, object] : sized)
            s[QStringLiteral("%1 size").arg(kind)] = QStringLiteral("%1x%2").arg(object->FDimW).arg(object->FDimH);
        return s;
    };

    open(picture);
    const QMap<QString, QString> fresh = snapshot();
    // The text colours first, while nothing is selected: a selected text keeps only one of them.
    pickColor(control<ColorBox>("clrTextBkColor"), 0x00010203);
    pickColor(control<ColorBox>("clrTextOutlineColor"), 0x00040506);
    click("SpBtn_Text");
    // Ticks the second style, setting bit 1 of the default text style.
    control<QListWidget>("CheckList_Style")->item(1)->setCheckState(Qt::Checked); // style of new texts
    click("SpBtn_OpenBox");
    pick(control<QComboBox>("Combo_BoxLineWidth"), 9); // the next open rectangle's width
    click("SpBtn_OpenCircle");
    pick(control<QComboBox>("Combo_CircleLineWidth"), 8);
    // Each box gets its own colour: the first one gets 0x00213141 and each later one 0x010101
    // more.
    TColor color = 0x00203040;
    for (const char* name : ColorBoxes)
        if (QByteArray(name) != "clrTextBkColor" && QByteArray(name) != "clrTextOutlineColor")
            pickColor(control<ColorBox>(name), color += 0x010101);
    // Each list moves one step, wrapping to index 0 past the end, so its choice differs from the
    // fresh one.
    for (const char* name : Lists) {
        auto* list = control<QComboBox>(name);
        pick(list, (list->currentIndex() + 1) % list->count());
    }
    // Sizes run 51x52, 53x54 and so on, one distinct pair per kind.
    int size = 50;
    for (TImageObject* object : std::initializer_list<TImageObject*>{
             &window->defaults().arrow(), &window->defaults().box(), &window->defaults().circle(), &window->defaults().line(),
             &window->defaults().text(), &window->defaults().bitmap()}) {
        object->FDimW = ++size;
        object->FDimH = ++size;
    }
    // Every entry must differ from the fresh state; otherwise a match after the restart would
    // prove nothing.
    const QMap<QString, QString> left = snapshot();
    for (auto it = left.cbegin(); it != left.cend(); ++it)
        EXPECT_NE(fresh.value(it.key()), it.value()) << it.key().toStdString() << " was changed";
    answers.push_back(msg::No); // drop the objects
    ASSERT_TRUE(window->close());
    window.reset();

    boxes.clear();
    open(picture);
    // After the restart every entry must equal what the window was left at before closing.
    const QMap<QString, QString> restarted = snapshot();
    for (auto it = left.cbegin(); it != left.cend(); ++it)
        EXPECT_EQ(restarted.value(it.key()), it.value()) << it.key().toStdString();
    const TImageObject& bitmap = window->defaults().bitmap();
    EXPECT_EQ(control<QSpinBox>("spinImageObjectWidth")->value(), bitmap.FDimW);
    EXPECT_EQ(control<QSpinBox>("spinImageObjectHeight")->value(), bitmap.FDimH);
    // New grids are built from the grid defaults, which now hold what the panel was left at.
    const TImageGrid& grid = window->defaults().grid();
    // Grid defaults are derived from list positions: dimensions are index plus 2, line width index
    // plus 1, and column heading style is the index itself.
    EXPECT_EQ(grid.FDimensions, control<QComboBox>("cmbGridDimensions")->currentIndex() + 2);
    EXPECT_EQ(grid.FLineWidth, control<QComboBox>("cmbGridLineWidth")->currentIndex() + 1);
    EXPECT_EQ(grid.FHeadingStyleColumns, control<QComboBox>("cmbColumnHeadings")->currentIndex());
    EXPECT_EQ(grid.FHeadingColor, control<ColorBox>("clrGridHeadingColor")->selected());
    // Cleared so that only the dialog opened by this click can set it.
    saveTextOffered = false;
    click("SpBtn_Text");
    EXPECT_TRUE(saveTextOffered) << "the save option comes back as it was chosen";
    EXPECT_TRUE(boxes.empty()) << boxTexts().join(u'|').toStdString();
}
