// Builds the main window's controls, each named as the rest of the program and
// the tests know it, and connects them to their handlers.
#include "app/Lumacet_Main.h"

#include "gallery/GalleryView.h"
#include "adjust/AdjustmentPanel.h"
#include "app/Accessibility.h"
#include "app/Document.h"
#include "app/Guarded.h"
#include "app/NamedControls.h"
#include "support/HelpMenu.h"

#include <QAction>
#include <QBoxLayout>
#include <QGridLayout>
#include <QLabel>
#include <QListWidget>
#include <QMenuBar>
#include <QPushButton>
#include <QScrollArea>
#include <QSlider>
#include <QSplitter>
#include <QTabWidget>
#include <QToolButton>


void TfrmLumacet_Main::BuildLayout()
{
    setObjectName(QStringLiteral("frmLumacet_Main"));
    setWindowTitle(QStringLiteral("Image Editor"));
    QFont f = font();
    f.setPointSize(9);
    setFont(f);

    auto* central = new QWidget(this);
    setCentralWidget(central);
    auto* outer = new QVBoxLayout(central);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    Panel_Properties = named(new QWidget(central), "Panel_Properties");
    Panel_Properties->setFixedHeight(105);
    // The tabs may be wider than a small window: they are cut, not the window widened.
    Panel_Properties->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    auto* propLayout = new QVBoxLayout(Panel_Properties);
    propLayout->setContentsMargins(2, 2, 2, 2);
    propLayout->addWidget(BuildPropertiesPanel());
    outer->addWidget(Panel_Properties);

    auto* middle = new QHBoxLayout;
    middle->setSpacing(0);
    middle->addWidget(BuildControlsPanel());

    Panel_Image = named(new QWidget, "Panel_Image");
    auto* imageLayout = new QVBoxLayout(Panel_Image);
    imageLayout->setContentsMargins(0, 0, 0, 0);
    ScrollBox1 = named(new QScrollArea(Panel_Image), "ScrollBox1");
    ScrollBox1->setWidgetResizable(false);
    ScrollBox1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    named(Image321, "Image321");
    ScrollBox1->setWidget(Image321);
    imageLayout->addWidget(ScrollBox1);

    splImageObjects = named(new QSplitter(Qt::Horizontal), "splImageObjects");
    splImageObjects->setHandleWidth(10);
    splImageObjects->setChildrenCollapsible(false);
    splImageObjects->addWidget(Panel_Image);
    splImageObjects->addWidget(BuildGalleryPanel());
    splImageObjects->setStretchFactor(0, 1);
    splImageObjects->setStretchFactor(1, 0);
    splImageObjects->setCollapsible(1, true);
    splImageObjects->handle(1)->installEventFilter(this); // a double click opens or closes the gallery
    middle->addWidget(splImageObjects, 1);
    outer->addLayout(middle, 1);

    outer->addWidget(BuildBottomPanel());
    BuildMenus();
    DescribeButtons(this);
    ApplyTabOrder(this);

    Image321->setOnMouseDown([this](Qt::MouseButton b, Qt::KeyboardModifiers s, QPointF p, Layer* l) {
        Image321MouseDown(b, s, p, l);
    });
    Image321->setOnMouseUp([this](Qt::MouseButton b, Qt::KeyboardModifiers s, QPointF p, Layer* l) {
        Image321MouseUp(b, s, p, l);
    });
    BuildPictureObjects();
}

QWidget* TfrmLumacet_Main::BuildControlsPanel()
{
    named(Panel_Controls, "Panel_Controls");
    Panel_Controls->setFixedWidth(211);
    auto* v = new QVBoxLayout(Panel_Controls);
    v->setContentsMargins(4, 4, 4, 4);

    auto* grid = new QGridLayout;
    grid->setSpacing(2);
    struct ButtonInfo {
        QToolButton** field;
        const char* name;
        const char* text;
        const char* hint;
        int tag;
    };
    const ButtonInfo buttons[] = {
        {&SpBtn_ArrowUR, "SpBtn_ArrowUR", "\u2197", "Arrow Up Right", 0},
        {&SpBtn_ArrowUL, "SpBtn_ArrowUL", "\u2196", "Arrow Up Left", 1},
        {&SpBtn_ArrowDL, "SpBtn_ArrowDL", "\u2199", "Arrow Down Left", 2},
        {&SpBtn_ArrowDR, "SpBtn_ArrowDR", "\u2198", "Arrow Down Right", 3},
        {&SpBtn_LineHorz, "SpBtn_LineHorz", "\u2500", "Horizontal Line", 0},
        {&SpBtn_LineVert, "SpBtn_LineVert", "\u2502", "Vertical Line", 1},
        {&SpBtn_LineUp, "SpBtn_LineUp", "\u2571", "Line Up", 2},
        {&SpBtn_LineDown, "SpBtn_LineDown", "\u2572", "Line Down", 3},
        {&SpBtn_OpenBox, "SpBtn_OpenBox", "\u25a1", "Open Rectangle", 5},
        {&SpBtn_ClosedBox, "SpBtn_ClosedBox", "\u25a0", "Closed Rectangle", 0},
        {&SpBtn_OpenCircle, "SpBtn_OpenCircle", "\u25cb", "Open Circle", 5},
        {&SpBtn_ClosedCircle, "SpBtn_ClosedCircle", "\u25cf", "Closed Circle", 0},
        {&SpBtn_Text, "SpBtn_Text", "T", "Text", 0},
        {&SpBtn_Grid, "SpBtn_Grid", "#", "Grid", 0},
    };
    int i = 0;
    for (const ButtonInfo& s : buttons) {
        QToolButton* b = toolButton(Panel_Controls, s.name, QString::fromUtf8(s.text), QString::fromLatin1(s.hint));
        b->setProperty("Tag", s.tag);
        b->setEnabled(false);
        *s.field = b;
        grid->addWidget(b, i / 4, i % 4);
        ++i;
    }
    for (QToolButton* b : {SpBtn_ArrowUR, SpBtn_ArrowUL, SpBtn_ArrowDL, SpBtn_ArrowDR})
        connect(b, &QToolButton::clicked, this, [this, b] { guarded([&] { Btn_NewArrowClick(b); }); });
    for (QToolButton* b : {SpBtn_LineHorz, SpBtn_LineVert, SpBtn_LineUp, SpBtn_LineDown})
        connect(b, &QToolButton::clicked, this, [this, b] { guarded([&] { Btn_NewLineClick(b); }); });
    for (QToolButton* b : {SpBtn_OpenBox, SpBtn_ClosedBox})
        connect(b, &QToolButton::clicked, this, [this, b] { guarded([&] { Btn_NewBoxClick(b); }); });
    for (QToolButton* b : {SpBtn_OpenCircle, SpBtn_ClosedCircle})
        connect(b, &QToolButton::clicked, this, [this, b] { guarded([&] { Btn_NewCircleClick(b); }); });
    connect(SpBtn_Text, &QToolButton::clicked, this, [this] { guarded([&] { Btn_NewTextClick(); }); });
    connect(SpBtn_Grid, &QToolButton::clicked, this, [this] { guarded([&] { SpBtn_GridClick(); }); });

    Btn_MoveToFront = toolButton(Panel_Controls, "Btn_MoveToFront", QStringLiteral("Front"),
                                 QStringLiteral("Move the selected object on top of all other objects"));
    Btn_MoveToBack = toolButton(Panel_Controls, "Btn_MoveToBack", QStringLiteral("Back"),
                                QStringLiteral("Move the selected object behind all other objects"));
    Btn_MoveToFront->setEnabled(false);
    Btn_MoveToBack->setEnabled(false);
    grid->addWidget(Btn_MoveToFront, 4, 0);
    grid->addWidget(Btn_MoveToBack, 4, 1);
    connect(Btn_MoveToFront, &QToolButton::clicked, this, [this] { guarded([&] { Btn_MoveToFrontClick(); }); });
    connect(Btn_MoveToBack, &QToolButton::clicked, this, [this] { guarded([&] { Btn_MoveToBackClick(); }); });

    FAdjustments->AddRotateButtons(grid, 5);
    v->addLayout(grid);

    FAdjustments->AddSliders(v);

    aDeleteObject = named(new QAction(QStringLiteral("Delete Object..."), this), "aDeleteObject");
    Btn_DeleteObject = named(new QPushButton(QStringLiteral("Delete Object..."), Panel_Controls), "Btn_DeleteObject");
    connect(Btn_DeleteObject, &QPushButton::clicked, aDeleteObject, &QAction::trigger);
    connect(aDeleteObject, &QAction::triggered, this, [this] { guarded([&] { Btn_DeleteObjectClick(); }); });
    v->addWidget(Btn_DeleteObject);
    v->addStretch(1);
    return Panel_Controls;
}

QWidget* TfrmLumacet_Main::BuildGalleryPanel()
{
    pnlObjects = named(new QWidget, "pnlObjects");
    pnlObjects->setMinimumWidth(2);
    auto* v = new QVBoxLayout(pnlObjects);
    v->setContentsMargins(2, 2, 2, 2);
    auto* label = named(new QLabel(QStringLiteral("Image Objects"), pnlObjects), "lblImageObjects");
    label->setAlignment(Qt::AlignCenter);
    QFont f = label->font();
    f.setUnderline(true);
    label->setFont(f);
    v->addWidget(label);
    ImageEnMView1 = named(new GalleryView(pnlObjects), "ImageEnMView1");
    v->addWidget(ImageEnMView1, 1);
    return pnlObjects;
}

QWidget* TfrmLumacet_Main::BuildBottomPanel()
{
    sPanel1 = named(new QWidget, "sPanel1");
    sPanel1->setFixedHeight(48);
    auto* h = new QHBoxLayout(sPanel1);
    h->addStretch(1);
    btnApply = named(new QPushButton(QStringLiteral("Apply"), sPanel1), "btnApply");
    btnOK = named(new QPushButton(QStringLiteral("OK"), sPanel1), "btnOK");
    btnCancel = named(new QPushButton(QStringLiteral("Cancel"), sPanel1), "btnCancel");
    btnApply->setEnabled(false);
    connect(FDocument, &Document::modifiedChanged, btnApply, &QPushButton::setEnabled);
    for (QPushButton* b : {btnApply, btnOK, btnCancel}) {
        b->setAutoDefault(false);
        h->addWidget(b);
    }
    connect(btnApply, &QPushButton::clicked, this, [this] { guarded([&] { FDocument->btnApplyClick(); }); });
    connect(btnOK, &QPushButton::clicked, this, [this] { guarded([&] { FDocument->btnOKClick(); }); });
    connect(btnCancel, &QPushButton::clicked, this, [this] { guarded([&] { FDocument->btnCancelClick(); }); });
    // Esc presses Cancel, wherever the focus is.
    auto* escape = new QAction(this);
    escape->setShortcut(Qt::Key_Escape);
    escape->setShortcutContext(Qt::WindowShortcut);
    connect(escape, &QAction::triggered, btnCancel, &QPushButton::click);
    addAction(escape);
    return sPanel1;
}

void TfrmLumacet_Main::BuildMenus()
{
    QMenuBar* bar = menuBar();
    bar->setObjectName(QStringLiteral("MainMenu1"));
    auto action = [this](QMenu* menu, const char* name, const QString& caption) {
        QAction* a = named(menu->addAction(caption), name);
        a->setParent(this);
        return a;
    };
    QMenu* file = named(bar->addMenu(QStringLiteral("File")), "mnuFile");
    mnuOpen = action(file, "mnuOpen", QStringLiteral("Open..."));
    file->addSeparator();
    mnuSave = action(file, "mnuSave", QStringLiteral("Save..."));
    mnuSaveAs = action(file, "mnuSaveAs", QStringLiteral("Save As..."));
    file->addSeparator();
    mnuExit = action(file, "mnuExit", QStringLiteral("Exit"));

    QMenu* edit = named(bar->addMenu(QStringLiteral("Edit")), "mnuEdit");
    mnuDeleteObject = action(edit, "mnuDeleteObject", QStringLiteral("Delete Object..."));
    mnuDeleteObject->setShortcut(Qt::Key_Delete);
    mnuDeleteObject->setShortcutContext(Qt::WindowShortcut);
    BuildEditHistory(edit);

    FHelpMenu = new HelpMenu(this);
    FHelpMenu->Install(bar);

    connect(mnuOpen, &QAction::triggered, this, [this] { guarded([&] { FDocument->mnuOpenClick(); }); });
    connect(mnuSave, &QAction::triggered, this, [this] { guarded([&] { FDocument->mnuSaveClick(); }); });
    connect(mnuSaveAs, &QAction::triggered, this, [this] { guarded([&] { FDocument->mnuSaveAsClick(); }); });
    connect(mnuExit, &QAction::triggered, this, [this] { guarded([&] { FDocument->mnuExitClick(); }); });
    // The Del shortcut and the button run the same action.
    connect(mnuDeleteObject, &QAction::triggered, aDeleteObject, &QAction::trigger);
}
