// The properties panel: one tab per kind of object. While an object of the tab's
// kind is selected its controls edit that object; at all times they hold the
// properties of the next new object of the kind.
#include "objects/PropertiesPanel.h"

#include "app/Common.h"
#include "app/ObjectDefaults.h"
#include "app/NamedControls.h"
#include "platform/ColorBox.h"

#include <QComboBox>
#include "platform/FontComboBox.h"
#include <QBoxLayout>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QRegularExpressionValidator>
#include <QSpinBox>
#include <QTabWidget>
#include <QToolButton>

namespace {

// Fills a new combo with items and selects initial, an index into items.
QComboBox* list(QWidget* parent, const char* name, const QStringList& items, int initial = 0)
{
    auto* c = named(new QComboBox(parent), name);
    c->addItems(items);
    c->setCurrentIndex(initial);
    return c;
}

// Both ends are included: numbers(1, 20) gives 20 items, and index i shows i + 1. If from is
// greater than to, the list is empty.
QStringList numbers(int from, int to)
{
    QStringList out;
    for (int i = from; i <= to; ++i)
        out << QString::number(i);
    return out;
}

// Lays out (label, control) pairs side by side, each label above its control.
void addFields(QWidget* tab, const std::vector<std::pair<QString, QWidget*>>& fields)
{
    // Installs the grid as the tab's layout, so the tab must have no layout yet. Labels go in row
    // 0 and controls in row 1, one column per field.
    auto* grid = new QGridLayout(tab);
    grid->setContentsMargins(6, 2, 6, 2);
    grid->setVerticalSpacing(1);
    int column = 0;
    for (const auto& [caption, control] : fields) {
        auto* label = new QLabel(caption, tab);
        label->setBuddy(control);
        grid->addWidget(label, 0, column);
        grid->addWidget(control, 1, column);
        ++column;
    }
    // Stretching the column after the last field keeps the fields packed at the left. Stretching
    // row 2 keeps both rows at the top.
    grid->setColumnStretch(column, 1);
    grid->setRowStretch(2, 1);
}

// The space between the file name and the width field, used both by the image tab's grid and by
// Panel_PropertiesResize.
constexpr int FileNameGap = 20;

// Sets a list to an item index; an index outside the items leaves no item chosen.
void setIndex(QComboBox* c, int index) { c->setCurrentIndex(index >= 0 && index < c->count() ? index : -1); }

} // namespace

// Builds every tab at once. The defaults and history are held by reference, so both must outlive
// the panel.
PropertiesPanel::PropertiesPanel(ObjectDefaults& defaults, EditHistory& history, Needs needs, QWidget* parent)
    : QWidget(parent), m_defaults(defaults), m_history(history), m_needs(std::move(needs))
{
    setObjectName(QStringLiteral("Panel_Properties"));
    // Room for one row of labels and one row of controls under the tab bar.
    setFixedHeight(105);
    // The tabs may be wider than a small window: they are cut, not the window widened.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addWidget(BuildTabs());
}

// The order of the tab() calls sets the tab order: Image, Arrow, Text, Rectangle, Line, Circle,
// Grid, Image Object, Hidden Region.
QWidget* PropertiesPanel::BuildTabs()
{
    PageControl1 = named(new QTabWidget, "PageControl1");
    // Stores the new page in the given member as well as returning it, so each TabSheet_ member is
    // set before its controls are built on it.
    auto tab = [this](QWidget*& field, const char* name, const QString& caption) {
        field = named(new QWidget, name);
        PageControl1->addTab(field, caption);
        return field;
    };

    QWidget* t = tab(TabSheet_Image, "TabSheet_Image", QStringLiteral("Image Properties"));
    Edit_FileName = named(new QLineEdit(t), "Edit_FileName");
    Edit_ImageWidth = named(new QLineEdit(t), "Edit_ImageWidth");
    Edit_ImageHeight = named(new QLineEdit(t), "Edit_ImageHeight");
    for (QLineEdit* e : {Edit_FileName, Edit_ImageWidth, Edit_ImageHeight}) {
        // These fields only display the loaded picture; they cannot be edited or focused.
        e->setReadOnly(true);
        e->setFocusPolicy(Qt::NoFocus);
    }
    Edit_ImageWidth->setFixedWidth(80);
    Edit_ImageHeight->setFixedWidth(80);
    {
        // The file name ends 20 pixels before the width field, whatever the panel's width.
        auto* grid = new QGridLayout(t);
        grid->setContentsMargins(6, 2, 6, 2);
        grid->setHorizontalSpacing(0);
        grid->setVerticalSpacing(1);
        // The fields sit in columns 0, 2 and 4. Columns 1 and 3 are empty spacers. With horizontal
        // spacing 0, the only gaps are those spacers: FileNameGap before Width and 6 pixels before
        // Height.
        const std::pair<const char*, QWidget*> fields[] = {
            {"File Name:", Edit_FileName}, {"Width:", Edit_ImageWidth}, {"Height:", Edit_ImageHeight}};
        const int columns[] = {0, 2, 4};
        for (int i = 0; i < 3; ++i) {
            auto* label = new QLabel(QString::fromLatin1(fields[i].first), t);
            label->setBuddy(fields[i].second);
            grid->addWidget(label, 0, columns[i]);
            grid->addWidget(fields[i].second, 1, columns[i]);
        }
        grid->setColumnMinimumWidth(1, FileNameGap);
        grid->setColumnMinimumWidth(3, 6);
        // Only column 0 stretches, so the file name takes up all the extra width.
        grid->setColumnStretch(0, 1);
        grid->setRowStretch(2, 1);
    }

    t = tab(TabSheet_Arrow, "TabSheet_Arrow", QStringLiteral("Arrow Properties"));
    ColorBox_ArrowFill = named(new ColorBox(false, t), "ColorBox_ArrowFill");
    ColorBox_ArrowEdge = named(new ColorBox(false, t), "ColorBox_ArrowEdge");
    // Index = width − 1, which is how NewArrow, ShownValues and LoadPanelFromObject convert.
    Combo_ArrowWidth = list(t, "Combo_ArrowWidth", numbers(1, 20));
    cmbArrowHeadSize = list(t, "cmbArrowHeadSize", {QStringLiteral("Small"), QStringLiteral("Medium"), QStringLiteral("Large")});
    // The item order is the direction number: LoadPanelFromObject selects index FDirection, and
    // ShownValues stores the index.
    Combo_ArrowDirection = list(t, "Combo_ArrowDirection", {QStringLiteral("Up Right"), QStringLiteral("Up Left"),
                                                           QStringLiteral("Down Left"), QStringLiteral("Down Right")});
    addFields(t, {{QStringLiteral("Fill Color:"), ColorBox_ArrowFill}, {QStringLiteral("Edge Color:"), ColorBox_ArrowEdge},
                  {QStringLiteral("Width:"), Combo_ArrowWidth}, {QStringLiteral("Head Size:"), cmbArrowHeadSize},
                  {QStringLiteral("Direction:"), Combo_ArrowDirection}});

    t = tab(TabSheet_Text, "TabSheet_Text", QStringLiteral("Text Properties"));
    Edit_Text = named(new QLineEdit(t), "Edit_Text");
    Edit_Text->setMinimumWidth(160);
    JvFontCombo = named(new FontComboBox(t), "JvFontCombo");
    // Items 10 to 50. The list is editable, so a size outside them can still be typed or shown.
    Combo_FontSize = list(t, "Combo_FontSize", numbers(10, 50));
    Combo_FontSize->setEditable(true);
    // Two characters limit what the user types; a stored size of any length is still
    // shown whole (a maximum length would cut it when it is set).
    Combo_FontSize->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral(".{0,2}")), Combo_FontSize));
    // A typed size is used as edit text and is not added to the items.
    Combo_FontSize->setInsertPolicy(QComboBox::NoInsert);
    // Matches the 10 that NewText falls back to.
    Combo_FontSize->setEditText(QStringLiteral("10"));
    CheckList_Style = named(new QListWidget(t), "CheckList_Style");
    // Item k matches bit k of a text object's style in LoadPanelFromObject: Bold 1, Italics 2,
    // Underline 4, StrikeThrough 8. A style of 5 checks Bold and Underline.
    for (const char* style : {"Bold", "Italics", "Underline", "StrikeThrough"}) {
        auto* item = new QListWidgetItem(QString::fromLatin1(style), CheckList_Style);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable | Qt::ItemIsSelectable);
        item->setCheckState(Qt::Unchecked);
    }
    // Two columns: items run down and wrap into the next column.
    CheckList_Style->setFlow(QListView::TopToBottom);
    CheckList_Style->setWrapping(true);
    // Fixed at a size that lets the four items wrap into two columns.
    CheckList_Style->setFixedSize(215, 46);
    clrTextColor = named(new ColorBox(false, t), "clrTextColor");
    clrTextBkColor = named(new ColorBox(true, t), "clrTextBkColor");
    clrTextOutlineColor = named(new ColorBox(true, t), "clrTextOutlineColor");
    addFields(t, {{QStringLiteral("Text:"), Edit_Text}, {QStringLiteral("Font:"), JvFontCombo},
                  {QStringLiteral("Font Size:"), Combo_FontSize}, {QStringLiteral("Style:"), CheckList_Style},
                  {QStringLiteral("Font Color:"), clrTextColor}, {QStringLiteral("Background Color:"), clrTextBkColor},
                  {QStringLiteral("Outline Color:"), clrTextOutlineColor}});
    // Placed in row 2, columns 3 to 6, under Style and the three colour boxes. The cast relies on
    // addFields having just installed a QGridLayout on this tab.
    auto* note = named(new QLabel(QStringLiteral("Cannot chose both a Background and an Outline color, one or the other or neither only"), t),
                       "lblTextColorNote");
    QFont italic = note->font();
    italic.setItalic(true);
    note->setFont(italic);
    static_cast<QGridLayout*>(t->layout())->addWidget(note, 2, 3, 1, 4);

    // Rectangle and circle tabs are built alike; only the tab and the members they fill differ.
    auto shapeTab = [&](QWidget*& field, const char* tabName, const QString& caption, ColorBox*& fill, const char* fillName,
                        ColorBox*& edge, const char* edgeName, QComboBox*& width, const char* widthName) {
        QWidget* s = tab(field, tabName, caption);
        fill = named(new ColorBox(false, s), fillName);
        edge = named(new ColorBox(false, s), edgeName);
        // 21 items: "0 (solid)" and then 1 to 20.
        width = list(s, widthName, QStringList{QStringLiteral("0 (solid)")} + numbers(1, 20));
        addFields(s, {{QStringLiteral("Fill Color:"), fill}, {QStringLiteral("Edge Color:"), edge}, {QStringLiteral("Width:"), width}});
    };
    // Built between the Text and Line tabs; the circle tab follows Line.
    shapeTab(TabSheet_Box, "TabSheet_Box", QStringLiteral("Rectangle Properties"), ColorBox_BoxFill, "ColorBox_BoxFill",
             ColorBox_BoxEdge, "ColorBox_BoxEdge", Combo_BoxLineWidth, "Combo_BoxLineWidth");

    t = tab(TabSheet_Line, "TabSheet_Line", QStringLiteral("Line Properties"));
    ColorBox_LineFill = named(new ColorBox(false, t), "ColorBox_LineFill");
    ColorBox_LineEdge = named(new ColorBox(false, t), "ColorBox_LineEdge");
    Combo_LineWidth = list(t, "Combo_LineWidth", numbers(1, 20));
    Combo_LineDirection = list(t, "Combo_LineDirection", {QStringLiteral("Horizontal"), QStringLiteral("Vertical"),
                                                         QStringLiteral("Diagonal Up"), QStringLiteral("Diagonal Down")});
    addFields(t, {{QStringLiteral("Fill Color:"), ColorBox_LineFill}, {QStringLiteral("Edge Color:"), ColorBox_LineEdge},
                  {QStringLiteral("Width:"), Combo_LineWidth}, {QStringLiteral("Direction:"), Combo_LineDirection}});

    shapeTab(TabSheet_Circle, "TabSheet_Circle", QStringLiteral("Circle Properties"), ColorBox_CircleFill,
             "ColorBox_CircleFill", ColorBox_CircleEdge, "ColorBox_CircleEdge", Combo_CircleLineWidth,
             "Combo_CircleLineWidth");

    t = tab(TabSheet_Grid, "TabSheet_Grid", QStringLiteral("Grid Properties"));
    QStringList dims;
    // Items "2 x 2" to "9 x 9", so index = size − 2. The initial index 3 shows "5 x 5".
    for (int i = 2; i <= 9; ++i)
        dims << QStringLiteral("%1 x %1").arg(i);
    // Index order None 0, Alpha 1, Numeric 2. Rows start as Alpha and columns as Numeric.
    const QStringList headings{QStringLiteral("None"), QStringLiteral("Alpha"), QStringLiteral("Numeric")};
    cmbGridDimensions = list(t, "cmbGridDimensions", dims, 3);
    clrGridLineColor = named(new ColorBox(false, t), "clrGridLineColor");
    // Only 1 to 10, unlike the 1 to 20 of the arrow and line widths.
    cmbGridLineWidth = list(t, "cmbGridLineWidth", numbers(1, 10));
    cmbRowHeadings = list(t, "cmbRowHeadings", headings, 1);
    cmbColumnHeadings = list(t, "cmbColumnHeadings", headings, 2);
    clrGridHeadingColor = named(new ColorBox(false, t), "clrGridHeadingColor");
    addFields(t, {{QStringLiteral("Rows x Columns:"), cmbGridDimensions}, {QStringLiteral("Line Color:"), clrGridLineColor},
                  {QStringLiteral("Line Width:"), cmbGridLineWidth}, {QStringLiteral("Row Headings:"), cmbRowHeadings},
                  {QStringLiteral("Column Headings:"), cmbColumnHeadings}, {QStringLiteral("Heading Color:"), clrGridHeadingColor}});

    t = tab(TabSheet_ImageObject, "TabSheet_ImageObject", QStringLiteral("Image Object Properties"));
    spinImageObjectWidth = named(new QSpinBox(t), "spinImageObjectWidth");
    spinImageObjectHeight = named(new QSpinBox(t), "spinImageObjectHeight");
    for (QSpinBox* s : {spinImageObjectWidth, spinImageObjectHeight}) {
        // The full int range lets any stored or typed size be shown without being clamped; both
        // start at 0.
        s->setRange(std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
        s->setValue(0);
    }
    addFields(t, {{QStringLiteral("Width:"), spinImageObjectWidth}, {QStringLiteral("Height:"), spinImageObjectHeight}});

    t = tab(TabSheet_HiddenRegion, "TabSheet_HiddenRegion", QStringLiteral("Hidden Region Properties"));
    cmbHiddenRegionStyle = list(t, "cmbHiddenRegionStyle", {QStringLiteral("Pixelate"), QStringLiteral("Blur")});
    // Item i shows Min + i, so an initial index of DefaultStrength − Min selects the item showing
    // DefaultStrength. The blur list below does the same with its own minimum.
    cmbHiddenRegionBlockSize =
        list(t, "cmbHiddenRegionBlockSize", numbers(TImageHiddenRegion::MinBlockSize, TImageHiddenRegion::MaxBlockSize),
             TImageHiddenRegion::DefaultStrength - TImageHiddenRegion::MinBlockSize);
    cmbHiddenRegionBlurRadius =
        list(t, "cmbHiddenRegionBlurRadius", numbers(TImageHiddenRegion::MinBlurRadius, TImageHiddenRegion::MaxBlurRadius),
             TImageHiddenRegion::DefaultStrength - TImageHiddenRegion::MinBlurRadius);
    addFields(t, {{QStringLiteral("Style:"), cmbHiddenRegionStyle}, {QStringLiteral("Block Size:"), cmbHiddenRegionBlockSize},
                  {QStringLiteral("Blur Radius:"), cmbHiddenRegionBlurRadius}});
    // Sets which strength list is enabled for the initial style, Pixelate.
    ShowHiddenRegionStrength();

    // Run last, once every control it may connect exists.
    ConnectPropertyHandlers();
    return PageControl1;
}

// The picture's own Image tab has no kind. Any value outside the listed kinds gives nullptr.
QWidget* PropertiesPanel::TabOfKind(TImageObjectKind kind) const
{
    switch (kind) {
    case okArrow: return TabSheet_Arrow;
    case okText: return TabSheet_Text;
    case okBox: return TabSheet_Box;
    case okCircle: return TabSheet_Circle;
    case okLine: return TabSheet_Line;
    case okGrid: return TabSheet_Grid;
    case okBitmap: return TabSheet_ImageObject;
    case okHiddenRegion: return TabSheet_HiddenRegion;
    }
    return nullptr;
}

// Shows at most one tab: every tab is hidden first, then only the given one is shown and selected.
// With nullptr the whole tab widget is hidden.
void PropertiesPanel::ShowPropertiesTab(QWidget* tab)
{
    for (int i = 0; i < PageControl1->count(); ++i)
        PageControl1->setTabVisible(i, false);
    PageControl1->setVisible(tab != nullptr);
    if (!tab)
        return;
    PageControl1->setTabVisible(PageControl1->indexOf(tab), true);
    PageControl1->setCurrentWidget(tab);
}

// Fills the read-only picture fields and makes the Image tab the only one shown.
void PropertiesPanel::ShowLoadedPicture(const QString& name, QSize size)
{
    Edit_FileName->setText(name);
    Edit_ImageWidth->setText(QString::number(size.width()));
    Edit_ImageHeight->setText(QString::number(size.height()));
    ShowPropertiesTab(TabSheet_Image);
}

void PropertiesPanel::ShowImageSize(QSize size)
{
    // The size fields follow the working picture once a picture is loaded.
    if (Edit_FileName->text().isEmpty())
        return;
    // An empty file name, meaning no picture has been loaded, returns above and leaves these
    // fields as they are.
    Edit_ImageWidth->setText(QString::number(size.width()));
    Edit_ImageHeight->setText(QString::number(size.height()));
}

void PropertiesPanel::ScaleColorBoxes()
{
    // Eleven boxes: every colour box except clrTextBkColor and clrTextOutlineColor.
    for (ColorBox* box : {ColorBox_ArrowFill, ColorBox_ArrowEdge, clrTextColor, ColorBox_BoxFill, ColorBox_BoxEdge,
                          ColorBox_CircleFill, ColorBox_CircleEdge, ColorBox_LineFill, ColorBox_LineEdge,
                          clrGridLineColor, clrGridHeadingColor})
        ScaleColorBoxItemHeight(box);
}

void PropertiesPanel::Panel_PropertiesResize()
{
    // The layout keeps the rule on every resize; this applies it at once, before the
    // next layout pass.
    const int width = Edit_ImageWidth->x() - FileNameGap - Edit_FileName->x();
    if (width > 0)
        Edit_FileName->resize(width, Edit_FileName->height());
}

void PropertiesPanel::LoadPanelFromObject(const TImageObject& object)
{
    // Loading shows the object; it must not write back into it.
    const QSignalBlocker blockers[] = {
        QSignalBlocker(Edit_Text), QSignalBlocker(JvFontCombo), QSignalBlocker(Combo_FontSize),
        QSignalBlocker(CheckList_Style)};
    // Each case casts to the type its FKind names, so FKind must match the object's real type.
    // Only the four text-tab controls are blocked above; the other tabs' controls still emit while
    // they are set.
    switch (object.FKind) {
    case okArrow: {
        const auto& a = static_cast<const TImageArrow&>(object);
        ColorBox_ArrowFill->setSelected(a.FFillColor);
        ColorBox_ArrowEdge->setSelected(a.FEdgeColor);
        // setIndex turns a width outside 1 to 20 into no selection rather than a wrong item.
        setIndex(Combo_ArrowWidth, a.FWidth - 1);
        setIndex(Combo_ArrowDirection, a.FDirection);
        setIndex(cmbArrowHeadSize, a.FHeadSize);
        break;
    }
    case okText: {
        const auto& t = static_cast<const TImageText&>(object);
        Edit_Text->setText(TrimBlanks(t.FText));
        // findText with MatchFixedString ignores case. A font that is not found gives index −1, so
        // no font is chosen, and NewText and ShownValues then use no font name.
        JvFontCombo->setCurrentIndex(JvFontCombo->findText(t.FFontName, Qt::MatchFixedString));
        clrTextColor->setSelected(t.FColor);
        // Set as edit text rather than an index, so a size outside 10 to 50 is still shown.
        Combo_FontSize->setEditText(QString::number(t.FSize));
        for (int k = 0; k < 4; ++k)
            CheckList_Style->item(k)->setCheckState((t.FStyle >> k) & 1 ? Qt::Checked : Qt::Unchecked);
        break;
    }
    case okBox:
    case okCircle: {
        const auto& s = static_cast<const TImageShape&>(object);
        const bool box = object.FKind == okBox;
        (box ? ColorBox_BoxFill : ColorBox_CircleFill)->setSelected(s.FFillColor);
        (box ? ColorBox_BoxEdge : ColorBox_CircleEdge)->setSelected(s.FEdgeColor);
        // The shape width lists start at 0, so the width is the index with no offset.
        setIndex(box ? Combo_BoxLineWidth : Combo_CircleLineWidth, s.FWidth);
        break;
    }
    case okLine: {
        const auto& l = static_cast<const TImageLine&>(object);
        ColorBox_LineFill->setSelected(l.FFillColor);
        ColorBox_LineEdge->setSelected(l.FEdgeColor);
        setIndex(Combo_LineWidth, l.FWidth - 1);
        setIndex(Combo_LineDirection, l.FDirection);
        break;
    }
    case okGrid: {
        const auto& g = static_cast<const TImageGrid&>(object);
        // Reverses the + 2 of the dimensions list: 5 selects "5 x 5".
        setIndex(cmbGridDimensions, g.FDimensions - 2);
        clrGridLineColor->setSelected(g.FLineColor);
        setIndex(cmbGridLineWidth, g.FLineWidth - 1);
        setIndex(cmbRowHeadings, g.FHeadingStyleRows);
        setIndex(cmbColumnHeadings, g.FHeadingStyleColumns);
        clrGridHeadingColor->setSelected(g.FHeadingColor);
        break;
    }
    case okHiddenRegion: {
        const auto& h = static_cast<const TImageHiddenRegion&>(object);
        setIndex(cmbHiddenRegionStyle, h.FStyle);
        // Strengths map back to indexes by subtracting each list's minimum.
        setIndex(cmbHiddenRegionBlockSize, h.FBlockSize - TImageHiddenRegion::MinBlockSize);
        setIndex(cmbHiddenRegionBlurRadius, h.FBlurRadius - TImageHiddenRegion::MinBlurRadius);
        // Re-enables the strength list that matches the loaded style.
        ShowHiddenRegionStrength();
        break;
    }
    // A picture object has nothing in these lists; its size fields are set through
    // ShowImageObjectSize.
    case okBitmap:
        break;
    }
}

void PropertiesPanel::ShowHiddenRegionStrength()
{
    // Blur enables only the blur radius list, and every other style enables only the block size
    // list.
    const bool blur = cmbHiddenRegionStyle->currentIndex() == hsBlur;
    cmbHiddenRegionBlockSize->setEnabled(!blur);
    cmbHiddenRegionBlurRadius->setEnabled(blur);
}

// Each defaults object fills only its own tab, so the order of the list does not matter.
void PropertiesPanel::SetControlsFromDefaults()
{
    // The defaults objects load the panel the way a selected object does; the two
    // text colour boxes are the defaults' own.
    for (const TImageObject* defaults : std::initializer_list<const TImageObject*>{
             &m_defaults.arrow(), &m_defaults.box(), &m_defaults.circle(), &m_defaults.line(),
             &m_defaults.text(), &m_defaults.grid(), &m_defaults.hiddenRegion()})
        LoadPanelFromObject(*defaults);
    // Set after the loop because loading a text object never touches these two boxes.
    clrTextBkColor->setSelected(m_defaults.text().FBkColor);
    clrTextOutlineColor->setSelected(m_defaults.text().FOutlineColor);
}
