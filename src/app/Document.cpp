// The edited document: loading, merging the annotations, saving, the Apply, OK
// and Cancel buttons and the question before unsaved changes are dropped.
#include "app/Document.h"

#include "adjust/Orientation.h"
#include "app/FileTypes.h"
#include "app/Guarded.h"
#include "app/QuickLook.h"
#include "history/EditHistory.h"

#include "platform/CameraPreview.h"
#include "platform/EighthLook.h"
#include "platform/MessageBox.h"
#include "platform/PictureIO.h"
#include "platform/RestartRows.h"
#include "platform/SafeFile.h"

#include <QEventLoop>
#include <QFileDialog>
#include <QFileInfo>
#include <QScopeGuard>

#include <memory>
#include <system_error>
#include <thread>
#include <utility>

namespace {
const QString ImageFilter = QStringLiteral("Image Files (*.jpg)");

QString OpeningWhat(const QString& path) { return QStringLiteral("Opening %1").arg(QFileInfo(path).fileName()); }

// Tests answer the file dialogs the way they answer message boxes.
std::function<QString(bool save, const QString& preset)>& FileDialogScript()
{
    static std::function<QString(bool, const QString&)> script;
    return script;
}
} // namespace

void SetFileDialogScript(std::function<QString(bool save, const QString& preset)> script)
{
    FileDialogScript() = std::move(script);
}

Document::Document(QWidget* dialogOwner, EditHistory& history, Needs needs)
    : QObject(dialogOwner), m_dialogOwner(dialogOwner), m_history(history), m_needs(std::move(needs))
{
    m_progressTimer.setInterval(50);
    connect(&m_progressTimer, &QTimer::timeout, this, [this] { Q_EMIT workProgress(m_work.Permille()); });
}

void Document::setModified(bool modified)
{
    FModified = modified;
    Q_EMIT modifiedChanged(modified);
}

void Document::ObjectAdded()
{
    setModified(true);
    ++FChangeCounter;
}

void Document::ObjectDeleted()
{
    if (FChangeCounter > 0)
        --FChangeCounter;
    // An unsaved adjustment keeps Apply enabled even when no object is left to save.
    setModified(FChangeCounter > 0 || FAdjustmentUnsaved);
}

void Document::PictureAdjusted()
{
    FAdjustmentUnsaved = true;
    setModified(true);
}

bool Document::LoadImageFile(const QString& path)
{
    if (!HasJpegExtension(path)) {
        msg::show(msg::Type::Error, UnsupportedFileTypeMessage(), msg::Ok);
        m_needs.close();
        return false;
    }
    StopLoading();
    PictureIO::Loaded loaded = PictureIO::loadJpeg(path);
    PhotoMetadata metadata = PhotoMetadata::fromSegments(loaded.metadataSegments);
    TurnUpright(loaded.picture, metadata.orientation());
    TakeLoaded(path, {std::move(loaded.picture), std::move(metadata), loaded.damaged});
    return true;
}

void Document::TakeLoaded(const QString& path, LoadedPicture loaded)
{
    FWorkBitmap = std::move(loaded.picture);
    m_needs.showWorkingPicture();
    m_needs.showLoaded(QFileInfo(path).fileName());
    FPhotoMetadata = std::move(loaded.metadata); // kept for every save, whatever the target
    if (loaded.damaged)
        // Saving over a damaged picture should be the user's choice, not an accident.
        msg::show(msg::Type::Warning, PictureIO::damagedMessage(QFileInfo(path).fileName()), msg::Ok);
    FPictureSteps.clear();
    FMergedUnwritten = false;
    m_history.Restart(); // another picture: no step of the old one applies
}

void Document::StartProgress(const QString& what, bool save)
{
    m_work.ClearProgress();
    Q_EMIT workStarted(what, save);
    Q_EMIT workProgress(0);
    m_progressTimer.start();
}

void Document::EndProgress()
{
    m_progressTimer.stop();
    Q_EMIT workEnded();
}

void Document::WaitUntilLoaded()
{
    if (m_loading)
        m_work.WaitUntilDone();
}

void Document::StopLoading()
{
    if (!m_loading)
        return;
    m_work.Stop();
    m_loading = false;
    if (m_needs.endLook)
        m_needs.endLook();
    EndProgress();
}

bool Document::PutOffClose()
{
    if (!m_saving && !m_walkingLook)
        return false;
    m_closePutOff = true;
    return true;
}

void Document::mnuOpenClick()
{
    if (!AskToSaveChanges())
        return;
    QString chosen;
    if (FileDialogScript()) {
        chosen = FileDialogScript()(false, QString());
    } else {
        QFileDialog dialog(m_dialogOwner, QStringLiteral("Open Image File"), QString(), ImageFilter);
        dialog.setFileMode(QFileDialog::ExistingFile);
        if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
            chosen = dialog.selectedFiles().first();
    }
    if (chosen.isEmpty())
        return;
    OpenFile(chosen);
}

Eighth Document::WalkEighth(const QString& path)
{
    // The walk takes a fraction of a second: the window's thread keeps its event loop
    // meanwhile (repaints, timers), input held back and a close put off until it ends.
    Eighth eighth;
    m_walkingLook = true;
    try {
        QEventLoop loop;
        std::thread walker([&] {
            eighth = EighthLook(path);
            QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
        });
        loop.exec(QEventLoop::ExcludeUserInputEvents);
        walker.join();
    } catch (const std::system_error&) {
        eighth = {}; // no thread for it: no look then
    }
    m_walkingLook = false;
    if (m_closePutOff) {
        m_closePutOff = false;
        QTimer::singleShot(0, this, [this] { m_needs.close(); });
    }
    if (!m_openAfterWalk.isEmpty())
        QTimer::singleShot(0, this, [this, next = std::exchange(m_openAfterWalk, QString())] { OpenFile(next); });
    return eighth;
}

void Document::OpenFile(const QString& path)
{
    if (m_walkingLook) { // a file chosen while a look is walked opens after it
        m_openAfterWalk = path;
        return;
    }
    // A newer choice replaces a load that still runs.
    StopLoading();
    bool large = false;
    int orientation = 0;
    QSize stored;
    PictureIO::Preview look;
    QImage cameraLook, eighthLook;
    if (HasJpegExtension(path)) {
        look = PictureIO::loadPreview(path, [&](const PictureIO::PreviewHeader& header) {
            large = header.width * header.height > BackgroundPixels;
            if (!large)
                return PictureIO::PreviewPlan{};
            PictureIO::PreviewPlan plan;
            double scale = 0;
            if (m_needs.showLook && !header.multiScan) {
                orientation = PhotoMetadata::fromSegments(header.metadataSegments).orientation();
                stored = QSize(int(header.width), int(header.height));
                scale = m_needs.scaleFor(quicklook::UprightSize(orientation, stored));
                plan = quicklook::Plan(stored, orientation, scale, m_needs.viewSize());
                // An eighth of the whole photo is its blocks' DC terms, read straight from the
                // codes by both cores in a fraction of the whole decode, which then has them.
                // The walk also finds where the whole decode can share the rows between
                // both cores, so it starts after the look.
                if (plan.denominator == 8 && plan.part.isEmpty() && header.greyOrYcc) {
                    StartProgress(OpeningWhat(path), false); // the walk shows itself too
                    cameraLook = CameraPreview(path, stored, quicklook::ScaledSize(stored, scale));
                    Eighth eighth;
                    if (cameraLook.isNull())
                        eighth = WalkEighth(path);
                    eighthLook = std::move(eighth.look);
                    StartLoading(path, eighth.split);
                    return cameraLook.isNull() && eighthLook.isNull() ? plan : PictureIO::PreviewPlan{};
                }
            }
            // Otherwise the whole decode starts before the look: with a second core free
            // the look then costs the whole picture nothing.
            StartLoading(path);
            if (plan.denominator != 0 && plan.part.isEmpty()) {
                // The whole photo in sight: a camera's own preview that covers it is there
                // at once, and leaves the photo's data to the whole decode.
                cameraLook = CameraPreview(path, stored, quicklook::ScaledSize(stored, scale));
                if (!cameraLook.isNull())
                    return PictureIO::PreviewPlan{};
            }
            return plan;
        });
        if (!cameraLook.isNull())
            look = PictureIO::Preview{std::move(cameraLook), QRect(QPoint(0, 0), stored), 1};
        else if (!eighthLook.isNull())
            look = PictureIO::Preview{std::move(eighthLook), QRect(QPoint(0, 0), stored), 8};
    }
    if (!large) {
        // The name becomes the document's only once its picture has loaded: a refused or
        // unreadable file must never be overwritten with the picture that is still shown.
        const bool loaded = LoadImageFile(path);
        if (loaded)
            FFileName = path;
        m_needs.enableEditing(loaded);
        if (loaded)
            Q_EMIT pictureOpened(path);
        return;
    }
    if (!look.picture.isNull()) {
        try {
            QImage upright = std::move(look.picture);
            TurnUpright(upright, orientation);
            m_needs.showLook(upright, quicklook::UprightRect(orientation, stored, look.part),
                             quicklook::UprightSize(orientation, stored));
        } catch (const std::bad_alloc&) {
            // no look then; the whole picture still comes
        }
    }
}

void Document::StartLoading(const QString& path, std::optional<PictureIO::RowSplit> split)
{
    m_loading = true;
    StartProgress(OpeningWhat(path), false);
    auto result = std::make_shared<LoadedPicture>();
    m_work.Start(
        [path, result, split](const PictureIO::Progress& progress) {
            PictureIO::Limits limits;
            limits.progress = progress;
            // Without a walk, a photo with restart markers still shares its rows at one.
            limits.split = split ? split : RestartSplit(path);
            PictureIO::Loaded loaded = PictureIO::loadJpeg(path, limits);
            result->metadata = PhotoMetadata::fromSegments(loaded.metadataSegments);
            TurnUpright(loaded.picture, result->metadata.orientation());
            result->picture = std::move(loaded.picture);
            result->damaged = loaded.damaged;
        },
        this, [this, path, result](std::exception_ptr failure) { FinishLoad(path, *result, failure); });
}

void Document::FinishLoad(const QString& path, LoadedPicture& loaded, std::exception_ptr failure)
{
    m_loading = false;
    EndProgress();
    // Within this one event, so no paint comes between the look and the picture.
    if (m_needs.endLook)
        m_needs.endLook();
    try {
        if (failure)
            std::rethrow_exception(failure);
        TakeLoaded(path, std::move(loaded));
        FFileName = path;
        m_needs.enableEditing(true);
        Q_EMIT pictureOpened(path);
    } catch (const std::exception&) {
        // As a load at once: the error's message, the old picture and file kept.
        msg::show(msg::Type::Error, CaughtErrorMessage(), msg::Ok);
    }
}

bool Document::SaveImageFile(const QString& path)
{
    // Only the whole picture is ever saved: a save during a load waits for it.
    WaitUntilLoaded();
    // A large picture's save shows itself from the start: the merge lets the window repaint too.
    const bool large = qint64(FWorkBitmap.width()) * FWorkBitmap.height() > BackgroundPixels && !FFileName.isEmpty();
    if (large) {
        m_saving = true;
        StartProgress(QStringLiteral("Saving %1").arg(QFileInfo(path).fileName()), true);
    }
    const auto ended = qScopeGuard([&] {
        if (large) {
            m_saving = false;
            EndProgress();
            if (m_closePutOff) {
                m_closePutOff = false;
                QTimer::singleShot(0, this, [this] { m_needs.close(); });
            }
        }
    });
    m_needs.finishDerive(); // every saved pixel is the whole-picture derive
    // The objects are merged into the picture whatever the write does: the history starts again.
    const auto restart = m_history.RestartAfter();
    // Once a region hides part of the picture, no metadata copy of the old picture goes with it.
    if (m_needs.mergeHides && m_needs.mergeHides())
        FPhotoMetadata.leaveOutPreviews();
    const QImage picture = m_needs.mergeObjects();
    // The merged picture becomes the working picture at once: merged annotations then
    // survive later adjustments even when the write below fails, and an adjustment
    // is never applied twice.
    if (!picture.isNull()) {
        FWorkBitmap = picture;
        FPictureSteps.clear();
        FMergedUnwritten = true;
        m_needs.adjustmentsSaved();
    }
    if (FFileName.isEmpty())
        return false;
    WriteFile(path, picture);
    FMergedUnwritten = false;
    FAdjustmentUnsaved = false;
    setChangeCounter(0);
    setModified(false);
    Q_EMIT saved(path);
    return true;
}

void Document::WriteFile(const QString& path, const QImage& picture)
{
    const PhotoMetadata metadata = FPhotoMetadata;
    const auto write = [path, picture, metadata](const PictureIO::Progress& progress) {
        QByteArray jpeg = PictureIO::encodeJpegFor(path, picture, metadata.room(), progress);
        if (progress.permille)
            progress.permille->store(950); // the rest is the metadata and the write
        writeFileReplacing(path, metadata.writeInto(std::move(jpeg), picture));
    };
    if (qint64(picture.width()) * picture.height() <= BackgroundPixels) {
        write({});
        return;
    }
    // The window repaints and shows the progress meanwhile; user input waits in the
    // queue until the file is written, so no command changes the picture under the save.
    std::exception_ptr failure;
    m_work.Start(write, this, [&failure](std::exception_ptr f) { failure = f; });
    m_work.WaitUntilDone();
    if (failure)
        std::rethrow_exception(failure);
}

void Document::mnuSaveAsClick()
{
    QString chosen;
    if (FileDialogScript()) {
        chosen = FileDialogScript()(true, FFileName);
    } else {
        QFileDialog dialog(m_dialogOwner, QStringLiteral("Save Image File As..."), QString(), ImageFilter);
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setOption(QFileDialog::DontConfirmOverwrite, true);
        dialog.selectFile(FFileName);
        if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
            chosen = dialog.selectedFiles().first();
    }
    if (!chosen.isEmpty() && SaveImageFile(chosen))
        FFileName = chosen;
}

void Document::mnuSaveClick() { SaveImageFile(FFileName); }

void Document::btnApplyClick() { SaveImageFile(FFileName); }

void Document::btnOKClick()
{
    if (FModified)
        btnApplyClick();
    m_needs.close();
}

void Document::btnCancelClick()
{
    setModified(false);
    m_needs.close();
}

void Document::mnuExitClick() { m_needs.close(); }

bool Document::AskToSaveChanges()
{
    if (!FModified)
        return true;
    switch (msg::show(msg::Type::Confirmation,
                      QStringLiteral("Do you want to save the changes you have made to the image?"),
                      msg::Yes | msg::No | msg::Cancel)) {
    case msg::Yes:
        // A write error propagates to the caller, which shows it and stays where it is.
        if (SaveImageFile(FFileName))
            return true;
        msg::show(msg::Type::Error, QStringLiteral("Error saving changes to: \n") + FFileName, msg::Ok);
        return false;
    case msg::No:
        m_needs.dropObjects();
        m_history.Restart();
        Q_EMIT changesDropped();
        return true;
    default:
        return false;
    }
}

void Document::OpenDroppedFile(const QString& path)
{
    // Refused before anything is asked, and without closing the window: the user
    // simply dropped the wrong file.
    if (!HasJpegExtension(path)) {
        msg::show(msg::Type::Error, UnsupportedFileTypeMessage(), msg::Ok);
        return;
    }
    if (!AskToSaveChanges())
        return;
    OpenFile(path);
}
