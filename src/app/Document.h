#pragma once
// The edited document: the file, its working picture and metadata, and how far the
// window's state differs from the file (the change counter and the unsaved flag that
// Apply shows). It loads and saves the file and asks before unsaved changes are
// dropped. It has no widgets: what it needs of the rest of the window it is given.
#include "adjust/PictureSteps.h"
#include "app/BackgroundWork.h"
#include "platform/EighthLook.h"
#include "platform/PhotoMetadata.h"

#include <QImage>
#include <QObject>
#include <QString>
#include <QTimer>

#include <functional>

class EditHistory;
class QWidget;

// Tests answer File > Open and Save As with this script (save: true for Save As;
// preset: the name the dialog starts with); an empty answer cancels.
void SetFileDialogScript(std::function<QString(bool save, const QString& preset)> script);

class Document : public QObject {
    Q_OBJECT
public:
    struct Needs {
        std::function<void()> finishDerive;       // every pixel of the shown picture derived
        std::function<QImage()> mergeObjects;     // annotations merged into the shown picture, which is returned
        std::function<bool()> mergeHides;         // a region among them hides part of the picture (optional)
        std::function<void()> showWorkingPicture; // a newly loaded working picture shown as it is
        std::function<void()> adjustmentsSaved;   // the saved picture is the working picture: sliders back to 0
        std::function<void(const QString& name)> showLoaded; // the file's name and size, the image's tab
        std::function<void()> dropObjects;        // the unsaved annotations dropped
        std::function<void(bool)> enableEditing;  // whether a picture is open to annotate
        std::function<void()> close;              // closes the window
        // A quick look at a large photo while it loads (optional: without them there is none).
        std::function<double(QSize picture)> scaleFor; // the scale the view will show it at
        std::function<QSize()> viewSize;               // the viewport's size
        std::function<void(const QImage& look, const QRect& part, QSize picture)> showLook;
        std::function<void()> endLook;
    };

    // Photos above this many pixels are decoded on a worker thread after a quick
    // look; smaller ones load at once, before the call returns.
    static constexpr qint64 BackgroundPixels = 8'000'000;

    // dialogOwner: the window the file dialogs belong to.
    Document(QWidget* dialogOwner, EditHistory& history, Needs needs);

    const QString& fileName() const { return FFileName; }
    void SetFileName(const QString& name) { FFileName = name; }
    const QImage& workBitmap() const { return FWorkBitmap; }
    QImage& workBitmap() { return FWorkBitmap; }
    const PhotoMetadata& metadata() const { return FPhotoMetadata; }

    int changeCounter() const { return FChangeCounter; }
    void setChangeCounter(int counter) { FChangeCounter = counter; }
    bool adjustmentUnsaved() const { return FAdjustmentUnsaved; } // an adjustment, rotation or crop not yet saved
    void setAdjustmentUnsaved(bool unsaved) { FAdjustmentUnsaved = unsaved; }
    bool modified() const { return FModified; } // what Apply's enabled state shows
    void setModified(bool modified);

    void ObjectAdded();
    void ObjectDeleted();
    void PictureAdjusted(); // an adjustment, rotation or crop
    // The turns and crops made to the working picture since it was loaded or saved.
    const PictureSteps& pictureSteps() const { return FPictureSteps; }
    void setPictureSteps(PictureSteps steps) { FPictureSteps = std::move(steps); }
    void PictureStepDone(PictureStep step) { FPictureSteps.push_back(step); }
    // The objects were merged into the working picture by a save whose write failed:
    // the working picture is no longer the file's plus steps and objects.
    bool mergedUnwritten() const { return FMergedUnwritten; }

    // Loads path whole before it returns (no quick look).
    bool LoadImageFile(const QString& path);
    // Loads path; it becomes the document's file only once its picture has loaded.
    // A large photo shows a quick look and loads on: the call returns at once, and
    // what follows the load (errors, the damage warning, editing enabled) comes when
    // the whole picture is there.
    void OpenFile(const QString& path);
    bool Loading() const { return m_loading; }
    bool Saving() const { return m_saving; }
    // Runs the event loop, user input held back, until a running load has ended.
    void WaitUntilLoaded();
    // Stops a running load; nothing of it is kept.
    void StopLoading();
    // A close that comes while a save runs, or while a look is walked, waits for it:
    // true when it was put off, and the window is closed once that has ended.
    bool PutOffClose();
    bool SaveImageFile(const QString& path);
    bool AskToSaveChanges();

    void mnuOpenClick();
    void mnuSaveClick();
    void mnuSaveAsClick();
    void mnuExitClick();
    void btnApplyClick();
    void btnOKClick();
    void btnCancelClick();
    void OpenDroppedFile(const QString& path);

Q_SIGNALS:
    void modifiedChanged(bool modified);
    void pictureOpened(const QString& path); // a file's picture loaded and shown: it is the document's now
    void saved(const QString& path);         // the picture written to path, which is the document's file
    void changesDropped();                   // the user chose not to save the changes
    // Long work on a worker thread: a load (the window goes on, editing waits) or a
    // save (the window only repaints until it is done).
    void workStarted(const QString& what, bool save);
    void workProgress(int permille);
    void workEnded();

private:
    struct LoadedPicture {
        QImage picture;
        PhotoMetadata metadata;
        bool damaged = false;
    };
    void TakeLoaded(const QString& path, LoadedPicture loaded);
    // The whole decode of a large photo on a worker, its rows shared by two decodes at
    // split when one is given; FinishLoad takes its picture.
    void StartLoading(const QString& path, std::optional<PictureIO::RowSplit> split = std::nullopt);
    // EighthLook on threads of its own, the window's event loop turning meanwhile.
    Eighth WalkEighth(const QString& path);
    void FinishLoad(const QString& path, LoadedPicture& loaded, std::exception_ptr failure);
    void WriteFile(const QString& path, const QImage& picture);
    void StartProgress(const QString& what, bool save);
    void EndProgress();

    QWidget* m_dialogOwner;
    EditHistory& m_history;
    Needs m_needs;
    QString FFileName;
    QImage FWorkBitmap;
    PhotoMetadata FPhotoMetadata; // of the opened file, written into every save
    int FChangeCounter = 0;
    bool FAdjustmentUnsaved = false;
    bool FModified = false;
    PictureSteps FPictureSteps;
    bool FMergedUnwritten = false;
    BackgroundWork m_work; // the load or save that runs; stopped before the rest goes
    QTimer m_progressTimer;
    bool m_loading = false;
    bool m_saving = false;
    bool m_closePutOff = false;
    bool m_walkingLook = false; // WalkEighth runs
    QString m_openAfterWalk;
};
