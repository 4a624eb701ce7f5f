// Lays out the window: the parts' controls in their places, the picture view, the
// bottom buttons and the menus, each control named as the rest of the program and
// the tests know it.
#include "app/Lumacet_Main.h"

#include "adjust/AdjustmentPanel.h"
#include "app/Accessibility.h"
#include "app/Document.h"
#include "app/Guarded.h"
#include "app/NamedControls.h"
#include "clipboard/PictureClipboard.h"
#include "gallery/PictureObjects.h"
#include "history/EditHistory.h"
#include "objects/ObjectEditor.h"
#include "objects/PropertiesPanel.h"
#include "support/HelpMenu.h"

#include <QAction>
#include <QBoxLayout>
#include <QGridLayout>
#include <QMenuBar>
#include <QPushButton>
#include <QScrollArea>
#include <QSplitter>

// Builds the window from top to bottom: the FProperties strip, then a middle row with the fixed
// controls panel beside a splitter of picture and gallery, then the bottom buttons. The menus come
// after that. DescribeButtons and ApplyTabOrder are called last, once every control and menu
// action above has been made.
void TfrmLumacet_Main::BuildLayout()
{
    // The window's own name, like every control's, is the one the rest of the program and the
    // tests look it up by.
    setObjectName(QStringLiteral("frmLumacet_Main"));
    setWindowTitle(QStringLiteral("Image Editor"));
    QFont f = font();
    f.setPointSize(9);
    setFont(f);

    auto* central = new QWidget(this);
    setCentralWidget(central);
    // No margins or spacing, so the panels meet the window's edges and each other without gaps.
    auto* outer = new QVBoxLayout(central);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    outer->addWidget(FProperties);

    auto* middle = new QHBoxLayout;
    middle->setSpacing(0);
    middle->addWidget(BuildControlsPanel());

    Panel_Image = named(new QWidget, "Panel_Image");
    auto* imageLayout = new QVBoxLayout(Panel_Image);
    imageLayout->setContentsMargins(0, 0, 0, 0);
    ScrollBox1 = named(new QScrollArea(Panel_Image), "ScrollBox1");
    // The scroll area is not resizable, so Image321 keeps its own size and is scrolled rather than
    // stretched to the viewport.
    ScrollBox1->setWidgetResizable(false);
    // A picture smaller than the viewport stands at its top-left corner, not centred.
    ScrollBox1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    ScrollBox1->setWidget(Image321);
    imageLayout->addWidget(ScrollBox1);

    splImageObjects = named(new QSplitter(Qt::Horizontal), "splImageObjects");
    splImageObjects->setHandleWidth(10);
    // All panes are first made non-collapsible; setCollapsible below then lets only the gallery
    // collapse, never the picture.
    splImageObjects->setChildrenCollapsible(false);
    splImageObjects->addWidget(Panel_Image);
    pnlObjects = FPictures->BuildGalleryPanel();
    splImageObjects->addWidget(pnlObjects);
    // All extra width goes to the picture pane, and the gallery keeps its own width when the
    // window grows.
    splImageObjects->setStretchFactor(0, 1);
    splImageObjects->setStretchFactor(1, 0);
    splImageObjects->setCollapsible(1, true);
    // Handle 1 is the one between picture and gallery; a splitter's handle 0 stands before the
    // first pane and is never shown.
    splImageObjects->handle(1)->installEventFilter(this); // a double click opens or closes the gallery
    // Stretch 1 gives the splitter all the row's width beyond the controls panel's fixed 211
    // pixels; the outer stretch below likewise gives the middle row all the height beyond the
    // 48-pixel bottom panel.
    middle->addWidget(splImageObjects, 1);
    outer->addLayout(middle, 1);

    outer->addWidget(BuildBottomPanel());
    BuildMenus();
    DescribeButtons(this);
    ApplyTabOrder(this);
}

// Fills the fixed-width left panel: creation and rotate buttons share one grid, with the sliders
// and the delete button below it. The trailing stretch keeps them all at the top when the window
// is tall.
QWidget* TfrmLumacet_Main::BuildControlsPanel()
{
    Panel_Controls->setFixedWidth(211);
    auto* v = new QVBoxLayout(Panel_Controls);
    v->setContentsMargins(4, 4, 4, 4);
    auto* grid = new QGridLayout;
    grid->setSpacing(2);
    FObjects->AddCreationButtons(grid);
    FAdjustments->AddRotateButtons(grid, 5);
    v->addLayout(grid);
    FAdjustments->AddSliders(v);
    FObjects->AddDeleteButton(v);
    v->addStretch(1);
    return Panel_Controls;
}

QWidget* TfrmLumacet_Main::BuildBottomPanel()
{
    sPanel1 = named(new QWidget, "sPanel1");
    sPanel1->setFixedHeight(48);
    auto* h = new QHBoxLayout(sPanel1);
    // The stretch before the buttons pushes Apply, OK and Cancel to the right edge.
    h->addStretch(1);
    btnApply = named(new QPushButton(QStringLiteral("Apply"), sPanel1), "btnApply");
    btnOK = named(new QPushButton(QStringLiteral("OK"), sPanel1), "btnOK");
    btnCancel = named(new QPushButton(QStringLiteral("Cancel"), sPanel1), "btnCancel");
    // Apply starts disabled; only the document's modifiedChanged signal turns it on or off
    // afterwards.
    btnApply->setEnabled(false);
    for (QPushButton* b : {btnApply, btnOK, btnCancel}) {
        b->setAutoDefault(false);
        h->addWidget(b);
    }
    // Apply shows whether the document has unsaved changes.
    connect(FDocument, &Document::modifiedChanged, btnApply, &QPushButton::setEnabled);
    // Each handler runs inside guarded, so an error raised by the document's handler goes to the
    // command's guard instead of escaping the slot.
    connect(btnApply, &QPushButton::clicked, this, [this] { guarded([&] { FDocument->btnApplyClick(); }); });
    connect(btnOK, &QPushButton::clicked, this, [this] { guarded([&] { FDocument->btnOKClick(); }); });
    connect(btnCancel, &QPushButton::clicked, this, [this] { guarded([&] { FDocument->btnCancelClick(); }); });
    // Esc presses Cancel, wherever the focus is.
    auto* escape = new QAction(this);
    escape->setShortcut(Qt::Key_Escape);
    escape->setShortcutContext(Qt::WindowShortcut);
    connect(escape, &QAction::triggered, btnCancel, &QPushButton::click);
    // The Esc action belongs to no menu, so it must be added to the window for its shortcut to be
    // active at all.
    addAction(escape);
    return sPanel1;
}

void TfrmLumacet_Main::BuildMenus()
{
    QMenuBar* bar = menuBar();
    bar->setObjectName(QStringLiteral("MainMenu1"));
    // Adds a named action to the menu and moves its ownership from the menu to the window.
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
    // Window context lets Del delete the selected object wherever the focus is in the window.
    mnuDeleteObject->setShortcut(Qt::Key_Delete);
    mnuDeleteObject->setShortcutContext(Qt::WindowShortcut);
    // The history's commands go into Edit after Delete Object, and the clipboard's after those.
    // Restart is called once its actions are installed.
    FHistory->Install(edit);
    FHistory->Restart();
    FClipboard->Install(edit);

    FHelpMenu = new HelpMenu(this);
    FHelpMenu->Install(bar);

    connect(mnuOpen, &QAction::triggered, this, [this] { guarded([&] { FDocument->mnuOpenClick(); }); });
    connect(mnuSave, &QAction::triggered, this, [this] { guarded([&] { FDocument->mnuSaveClick(); }); });
    connect(mnuSaveAs, &QAction::triggered, this, [this] { guarded([&] { FDocument->mnuSaveAsClick(); }); });
    connect(mnuExit, &QAction::triggered, this, [this] { guarded([&] { FDocument->mnuExitClick(); }); });
    // The Del shortcut and the button run the same action.
    connect(mnuDeleteObject, &QAction::triggered, FObjects->deleteAction(), &QAction::trigger);
}
