// The main window's life: the parts made and connected, showing, the close
// question, closing (window placement stored) and destruction.
#include "app/Lumacet_Main.h"

#include "adjust/AdjustmentPanel.h"
#include "app/Common.h"
#include "app/Document.h"
#include "app/Guarded.h"
#include "app/NamedControls.h"
#include "app/ObjectDefaults.h"
#include "app/QuickLook.h"
#include "app/WorkStatus.h"
#include "app/Settings.h"
#include "clipboard/PictureClipboard.h"
#include "gallery/PictureObjects.h"
#include "history/EditHistory.h"
#include "history/WindowState.h"
#include "objects/ObjectEditor.h"
#include "objects/PropertiesPanel.h"
#include "recovery/RecoveryRecorder.h"
#include "recovery/RecoveryState.h"
#include "platform/LumacetError.h"
#include "platform/MessageBox.h"
#include "platform/Registry.h"
#include "support/AppIcon.h"
#include "zoom/ViewZoom.h"

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QLayout>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QSplitter>
#include <QTimer>

namespace {
const QString AppWindowKey = QStringLiteral("\\Software\\Tamsel\\Lumacet\\Notes\\AppWindow");
// The splitter keeps its own state apart from the window's placement.
const QString SplitterKey = QStringLiteral("Software\\Tamsel\\Quorvex\\ImageEditor\\Window");
constexpr int DesignedWidth = 1064;
constexpr int DesignedHeight = 733;
constexpr int SplitterMinSize = 2;

} // namespace

TfrmLumacet_Main::TfrmLumacet_Main(const QStringList& arguments, QWidget* parent) : QMainWindow(parent)
{
    CreateParts();
    BuildLayout();
    setAcceptDrops(true); // a JPEG dropped from the file manager opens as File > Open does
    FViewZoom = new ViewZoom(Image321, ScrollBox1, this);
    FViewZoom->Install(menuBar(), "mnuHelp", sPanel1);
    FQuickLook = new QuickLookView(ScrollBox1->viewport(), [this](QSize picture) { return FViewZoom->ScaleFor(picture); });
    // Undo, Redo and Delete object wait with the other editing controls (the menu holds its actions).
    auto* edit = menuBar()->findChild<QMenu*>(QStringLiteral("mnuEdit"));
    FWorkStatus = new WorkStatus(sPanel1, {Panel_Controls, FProperties, pnlObjects, ScrollBox1, edit}, this);
    connect(FDocument, &Document::workStarted, FWorkStatus, &WorkStatus::Started);
    connect(FDocument, &Document::workProgress, FWorkStatus, &WorkStatus::Progress);
    connect(FDocument, &Document::workEnded, FWorkStatus, &WorkStatus::Ended);
    // The gallery width the user chose is the one kept: a window narrower than the
    // fixed panels squeezes the gallery, and that width is the layout's, not theirs.
    connect(splImageObjects, &QSplitter::splitterMoved, this, [this] {
        if (const int width = splImageObjects->sizes().value(1); width > 0)
            FPanelWidth = width;
    });
    FormCreate(arguments);
    qApp->installEventFilter(this);
}

TfrmLumacet_Main::~TfrmLumacet_Main()
{
    qApp->removeEventFilter(this);
    // Layers call back into the object editor when painted; drop them before the objects go.
    FObjects->SelectObjectLayer(nullptr);
    FObjects->RemoveAllLayers();
    // Destruction order: the seven defaults objects, then the objects, then the working picture.
    FDefaults.reset();
    FObjects->imageObjects().Clear();
}

WindowParts TfrmLumacet_Main::Parts() const
{
    return {*FDocument, *FAdjustments, *FObjects, *FProperties, *FPictures, *Image321};
}

void TfrmLumacet_Main::CreateParts()
{
    // The parts are children made before the window's widgets, so they are released
    // before them: the derive's workers write into the view's picture until then.
    FDefaults = std::make_unique<ObjectDefaults>();
    EditHistory::Host host;
    host.capture = [this](const EditState& earlier) {
        return CaptureEditState(Parts(), earlier);
    };
    host.restore = [this](const EditState& state, bool pictureChanged) {
        RestoreEditState(Parts(), state, pictureChanged);
    };
    host.picture = [this]() -> QImage& { return FDocument->workBitmap(); };
    host.guard = guarded;
    FHistory = new EditHistory(std::move(host), this);

    Document::Needs needs;
    needs.finishDerive = [this] { FAdjustments->FinishDerivedPicture(); };
    needs.mergeObjects = [this] { return FObjects->MergeObjectsIntoImage(); };
    needs.mergeHides = [this] { return FObjects->HidesRegions(); };
    needs.showWorkingPicture = [this] { FAdjustments->ShowWorkingPicture(); };
    needs.adjustmentsSaved = [this] { FAdjustments->ResetAfterSave(); };
    needs.showLoaded = [this](const QString& name) { FProperties->ShowLoadedPicture(name, FDocument->workBitmap().size()); };
    needs.dropObjects = [this] { FObjects->DropAllObjects(); };
    needs.enableEditing = [this](bool enabled) {
        FObjects->EnableToolButtons(enabled);
        if (FClipboard)
            FClipboard->UpdateCommands();
    };
    needs.close = [this] { closeMainWindow(); };
    needs.scaleFor = [this](QSize picture) { return FViewZoom->ScaleFor(picture); };
    needs.viewSize = [this] { return ScrollBox1->maximumViewportSize(); };
    needs.showLook = [this](const QImage& look, const QRect& part, QSize picture) {
        FQuickLook->ShowLook(look, part, picture);
        FViewZoom->ShowComingScale(picture);
    };
    needs.endLook = [this] {
        FQuickLook->EndLook();
        FViewZoom->ShowScale();
    };
    FDocument = new Document(this, *FHistory, std::move(needs));

    Image321 = named(new LayeredView, "Image321");
    Panel_Controls = named(new QWidget, "Panel_Controls");
    FAdjustments = new AdjustmentPanel(Panel_Controls, Image321, *FDocument, *FHistory, this);

    PropertiesPanel::Needs panelNeeds;
    panelNeeds.selectedObject = [this] { return FObjects->SelectedObject(); };
    panelNeeds.directionChanged = [this] { FObjects->SelectedDirectionChanged(); };
    panelNeeds.repaint = [this] { Image321->invalidate(); };
    FProperties = new PropertiesPanel(*FDefaults, *FHistory, std::move(panelNeeds), nullptr);
    FObjects = new ObjectEditor(Panel_Controls, Image321, *FDocument, *FDefaults, *FProperties, *FHistory, this);
    FPictures = new PictureObjects(Image321, *FObjects, *FProperties, *FDefaults, *FHistory, this);

    PictureClipboard::Needs clipboardNeeds;
    clipboardNeeds.pictureOpen = [this] { return FObjects->editingEnabled() && !FDocument->Loading(); };
    clipboardNeeds.composedPicture = [this] {
        FAdjustments->FinishDerivedPicture(); // every pixel as a save derives it
        return FObjects->ComposedPicture();
    };
    clipboardNeeds.placePicture = [this](const QImage& picture) { FPictures->PlacePicture(picture); };
    clipboardNeeds.pictureSize = [this] { return FDocument->workBitmap().size(); };
    FClipboard = new PictureClipboard(std::move(clipboardNeeds), this);

    RecoveryRecorder::Needs recoveryNeeds;
    recoveryNeeds.capture = [this](const recovery::SourceFile& source) { return recovery::CaptureRecord(Parts(), source); };
    recoveryNeeds.replay = [this](const recovery::Record& record) {
        recovery::ReplayRecord(Parts(), record);
        FHistory->Restart(); // the recovered edits are where undo starts
    };
    FRecovery = new RecoveryRecorder(*FDocument, *FHistory, std::move(recoveryNeeds), this);

    connect(FAdjustments, &AdjustmentPanel::imageSizeChanged, FProperties, &PropertiesPanel::ShowImageSize);
    connect(FProperties, &PropertiesPanel::openWidthChosen, FObjects, &ObjectEditor::SetOpenWidth);
}

void TfrmLumacet_Main::FormCreate(const QStringList& arguments)
{
    GetVersionStrings();
    setWindowTitle(MainWindowCaption(QStringLiteral("Image Editor"), AppVersion));
    setWindowIcon(LumacetIcon());
    AppFolder = AddTrailingBackslash(QApplication::applicationDirPath());
    if (arguments.size() > 1)
        FDocument->SetFileName(arguments.at(1));
    FProperties->ScaleColorBoxes();
    ReadWindowPlacement();
}

void TfrmLumacet_Main::ReadWindowPlacement()
{
    resize(DesignedWidth, DesignedHeight);
    const QScreen* screen = QGuiApplication::primaryScreen();
    const QRect work = screen ? screen->availableGeometry() : QRect(0, 0, DesignedWidth, DesignedHeight);
    qint32 top = 0, left = 0, width = 0, height = 0, panelWidth = 0;
    bool collapsed = false;
    std::optional<bool> fitToWindow; // none: no choice made yet
    try {
        Registry registry;
        registry.OpenKey(AppWindowKey, true);
        ReadIntegerDef(registry, QStringLiteral("Top"), top, (work.height() - this->height()) / 2);
        ReadIntegerDef(registry, QStringLiteral("Left"), left, (work.width() - this->width()) / 2);
        ReadIntegerDef(registry, QStringLiteral("Width"), width, this->width());
        ReadIntegerDef(registry, QStringLiteral("Height"), height, this->height());
        ReadIntegerDef(registry, QStringLiteral("State"), FSavedWindowState, 0);
        ReadIntegerDef(registry, QStringLiteral("ImageObjectPanelWidth"), panelWidth, 125);
        fitToWindow = ViewZoom::ReadFitChoice(registry);
        if (registry.OpenKey(SplitterKey, false) && registry.ValueExists(QStringLiteral("Collapsed")))
            collapsed = registry.ReadBool(QStringLiteral("Collapsed"));
        registry.Flush();
    } catch (const LumacetError& e) {
        // Damaged placement values must not keep the editor from starting.
        msg::show(msg::Type::Error, e.message(), msg::Ok);
        left = (work.width() - this->width()) / 2;
        top = (work.height() - this->height()) / 2;
        width = this->width();
        height = this->height();
        panelWidth = 125;
    }
    FPanelWidth = FitPanelWidth(panelWidth, SplitterMinSize, DesktopRect().width()); // no window is wider
    pnlObjects->resize(FPanelWidth, pnlObjects->height());
    splImageObjects->setSizes({DesignedWidth, collapsed ? 0 : FPanelWidth});
    SetFormBoundsOnDesktop(this, left, top, width, height);
    FPlacement = QRect(pos(), size()); // the fitted outer rectangle, applied again once the frame is known
    FViewZoom->SetFitChosen(fitToWindow);
}

void TfrmLumacet_Main::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    if (FShown)
        return;
    FShown = true;
    // The frame is known only now: the stored size is the outer one.
    const QSize frame = frameGeometry().size() - size();
    resize(FPlacement.size() - frame);
    move(FPlacement.topLeft());
    // The layout exists now: give the gallery panel its stored width.
    const QList<int> sizes = splImageObjects->sizes();
    const int total = sizes.value(0) + sizes.value(1);
    FPanelWidth = FitPanelWidth(FPanelWidth, SplitterMinSize, total - Panel_Image->minimumSizeHint().width());
    if (sizes.value(1) > 0)
        splImageObjects->setSizes({qMax(0, total - FPanelWidth), FPanelWidth});
    // The view's size must be the shown one now: a large photo's quick look decodes what it holds.
    if (layout())
        layout()->activate();
    FormShow();
}

void TfrmLumacet_Main::FormShow()
{
    FInFormShow = true;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    QString failure;
    QStringList settingsProblems;
    try {
        FProperties->ShowPropertiesTab(nullptr);
        {
            Registry registry; // released (and missing values written) whatever happens
            FDefaults->LoadAnnotationDefaults(registry, settingsProblems);
        }
        FPictures->ShowDefaultSize();
        switch (FSavedWindowState) {
        case 1: setWindowState(Qt::WindowMinimized); break;
        case 2: setWindowState(Qt::WindowMaximized); break;
        default: break;
        }
        FProperties->SetControlsFromDefaults();
        FObjects->SetControlsFromDefaults();
        FPictures->FillGallery();
        if (!FDocument->fileName().isEmpty())
            FDocument->OpenFile(FDocument->fileName());
        FProperties->Panel_PropertiesResize();
    } catch (const std::exception&) {
        failure = CaughtErrorMessage();
    }
    // The cursor and the focus come back before any error is shown.
    QApplication::restoreOverrideCursor();
    btnOK->setFocus();
    if (!settingsProblems.isEmpty())
        msg::show(msg::Type::Warning, settingsProblems.join(u'\n'), msg::Ok);
    if (!failure.isEmpty())
        msg::show(msg::Type::Error, failure, msg::Ok);
    FInFormShow = false;
}

bool TfrmLumacet_Main::FormCloseQuery() { return FDocument->AskToSaveChanges(); }

void TfrmLumacet_Main::closeEvent(QCloseEvent* event)
{
    if (FDocument->PutOffClose()) { // a save runs: the window closes once it has ended
        event->ignore();
        return;
    }
    bool mayClose = false;
    guarded([&] { mayClose = FormCloseQuery(); });
    if (!mayClose) {
        event->ignore();
        return;
    }
    FDocument->StopLoading(); // a picture that still loads is of no use any more
    guarded([&] { FormClose(); });
    event->accept();
}

void TfrmLumacet_Main::FormClose()
{
    FRecovery->WindowClosing(); // a normal close leaves nothing to recover
    Registry registry;
    FDefaults->StoreAnnotationDefaults(registry, [this](AnnotationDefaultValues& values) {
        FProperties->ShownValues(values);
        FObjects->ShownValues(values);
    });
    WriteWindowPlacement(registry);
    registry.Flush();
}

void TfrmLumacet_Main::WriteWindowPlacement(Registry& registry)
{
    registry.OpenKey(AppWindowKey, true);
    const Qt::WindowStates state = windowState();
    if (!(state & Qt::WindowMinimized))
        registry.WriteInteger(QStringLiteral("State"), (state & Qt::WindowMaximized) ? 2 : 0);
    if (!(state & (Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen))) {
        const QRect frame = frameGeometry();
        registry.WriteInteger(QStringLiteral("Top"), frame.top());
        registry.WriteInteger(QStringLiteral("Left"), frame.left());
        registry.WriteInteger(QStringLiteral("Width"), frame.width());
        registry.WriteInteger(QStringLiteral("Height"), frame.height());
    }
    const bool collapsed = splImageObjects->sizes().value(1) == 0;
    registry.WriteInteger(QStringLiteral("ImageObjectPanelWidth"), qMax(SplitterMinSize, FPanelWidth));
    FViewZoom->WriteFitChoice(registry);
    registry.OpenKey(SplitterKey, true);
    registry.WriteBool(QStringLiteral("Collapsed"), collapsed);
}

void TfrmLumacet_Main::closeMainWindow()
{
    // Closing from inside the show handler must wait until showing has finished.
    if (FInFormShow)
        QTimer::singleShot(0, this, [this] { close(); });
    else
        close();
}

bool TfrmLumacet_Main::event(QEvent* event)
{
    // Under a window manager the frame is often known only once the window is mapped
    // and active; the stored size is the outer one, so apply it again then.
    if (event->type() == QEvent::WindowActivate && !FPlacementFramed) {
        FPlacementFramed = true;
        const QSize frame = frameGeometry().size() - size();
        if (windowState() == Qt::WindowNoState && !frame.isNull() && frameGeometry().size() != FPlacement.size())
            resize(FPlacement.size() - frame);
    }
    return QMainWindow::event(event);
}

void TfrmLumacet_Main::splImageObjectsDblClick()
{
    QList<int> sizes = splImageObjects->sizes();
    const int total = sizes.value(0) + sizes.value(1);
    FPanelWidth = FitPanelWidth(FPanelWidth, SplitterMinSize, total - Panel_Image->minimumSizeHint().width());
    if (sizes.value(1) > 0) {
        splImageObjects->setSizes({total, 0});
    } else {
        splImageObjects->setSizes({qMax(0, total - FPanelWidth), FPanelWidth});
    }
}

bool TfrmLumacet_Main::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseButtonDblClick && watched == splImageObjects->handle(1)) {
        splImageObjectsDblClick();
        return true;
    }
    // Del deletes the selected object even while a text field has the focus: the
    // field must not claim the key before the shortcut sees it (with nothing selected
    // the field keeps it).
    if (event->type() == QEvent::ShortcutOverride) {
        auto* key = static_cast<QKeyEvent*>(event);
        auto* widget = qobject_cast<QWidget*>(watched);
        if (key->key() == Qt::Key_Delete && key->modifiers() == Qt::NoModifier && FObjects->selectedLayer() && widget
            && widget->window() == this) {
            event->ignore();
            return true;
        }
    }
    return QMainWindow::eventFilter(watched, event);
}
