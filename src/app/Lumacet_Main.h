#pragma once
// The main window: it creates the parts of the editor, lays out their controls,
// builds the menus and connects the parts; it keeps only the window's own state
// (its placement and the gallery's width). Each part owns its widgets and state:
//   Document          file, working picture, metadata, change counter; load and save
//   AdjustmentPanel   sliders, step buttons, turns, crop, the derive pipeline
//   ObjectEditor      creation buttons, objects on their layers, selection, painters
//   PropertiesPanel   the tabs of properties and their change handlers
//   PictureObjects    the gallery, picture objects and their size fields
//   ObjectDefaults    the annotation defaults; EditHistory undo and redo; HelpMenu
#include <QMainWindow>
#include <QRect>
#include <QStringList>

#include <memory>

class AdjustmentPanel;
class Document;
class EditHistory;
class HelpMenu;
class LayeredView;
class ObjectDefaults;
class ObjectEditor;
class PictureClipboard;
class PictureObjects;
class PropertiesPanel;
class QAction;
class QPushButton;
class QScrollArea;
class QSplitter;
class Registry;
class ViewZoom;

class TfrmLumacet_Main : public QMainWindow {
    Q_OBJECT
public:
    explicit TfrmLumacet_Main(const QStringList& arguments, QWidget* parent = nullptr);
    ~TfrmLumacet_Main() override;

    Document& document() const { return *FDocument; }
    AdjustmentPanel& adjustments() const { return *FAdjustments; }
    ObjectEditor& objects() const { return *FObjects; }
    PropertiesPanel& properties() const { return *FProperties; }
    PictureObjects& pictures() const { return *FPictures; }
    ObjectDefaults& defaults() const { return *FDefaults; }
    EditHistory& history() const { return *FHistory; }
    LayeredView* view() const { return Image321; }

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool event(QEvent* event) override;
    // Files dropped from a file manager (app/FileDrop.cpp)
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    // Lifecycle (app/Lumacet_Main.cpp)
    void CreateParts();
    void FormCreate(const QStringList& arguments);
    void FormShow();
    bool FormCloseQuery();
    void FormClose();
    void ReadWindowPlacement();
    void WriteWindowPlacement(Registry& registry);
    void closeMainWindow();
    void splImageObjectsDblClick();

    // Layout (app/MainWindowLayout.cpp)
    void BuildLayout();
    void BuildMenus();
    QWidget* BuildControlsPanel();
    QWidget* BuildBottomPanel();

    // Parts, owned as children (the defaults as a plain object)
    EditHistory* FHistory = nullptr;
    Document* FDocument = nullptr;
    AdjustmentPanel* FAdjustments = nullptr;
    PropertiesPanel* FProperties = nullptr;
    ObjectEditor* FObjects = nullptr;
    PictureObjects* FPictures = nullptr;
    PictureClipboard* FClipboard = nullptr;
    std::unique_ptr<ObjectDefaults> FDefaults;
    HelpMenu* FHelpMenu = nullptr;
    ViewZoom* FViewZoom = nullptr; // the View menu and the view's scale

    // The window's placement
    qint32 FSavedWindowState = 0;
    bool FShown = false;
    bool FInFormShow = false;
    int FPanelWidth = 125; // gallery width the user chose, kept while it is closed or squeezed
    QRect FPlacement;      // outer rectangle read at creation
    bool FPlacementFramed = false;

    // The window's own controls (owned by Qt parents)
    QWidget* Panel_Controls = nullptr;
    QWidget* Panel_Image = nullptr;
    QScrollArea* ScrollBox1 = nullptr;
    LayeredView* Image321 = nullptr;
    QWidget* pnlObjects = nullptr;
    QSplitter* splImageObjects = nullptr;
    QWidget* sPanel1 = nullptr;
    QPushButton* btnApply = nullptr;
    QPushButton* btnOK = nullptr;
    QPushButton* btnCancel = nullptr;
    QAction* mnuOpen = nullptr;
    QAction* mnuSave = nullptr;
    QAction* mnuSaveAs = nullptr;
    QAction* mnuExit = nullptr;
    QAction* mnuDeleteObject = nullptr;
};
