// The edited document: loading, merging the annotations, saving, the Apply, OK
// and Cancel buttons and the question before unsaved changes are dropped.
#include "app/Document.h"

#include "adjust/Orientation.h"
#include "app/FileTypes.h"
#include "history/EditHistory.h"

#include "platform/MessageBox.h"
#include "platform/PictureIO.h"
#include "platform/SafeFile.h"

#include <QFileDialog>
#include <QFileInfo>

namespace {
const QString ImageFilter = QStringLiteral("Image Files (*.jpg)");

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
    PictureIO::Loaded loaded = PictureIO::loadJpeg(path);
    PhotoMetadata metadata = PhotoMetadata::fromSegments(loaded.metadataSegments);
    TurnUpright(loaded.picture, metadata.orientation());
    FWorkBitmap = loaded.picture;
    m_needs.showWorkingPicture();
    m_needs.showLoaded(QFileInfo(path).fileName());
    FPhotoMetadata = std::move(metadata); // kept for every save, whatever the target
    if (loaded.damaged)
        // Saving over a damaged picture should be the user's choice, not an accident.
        msg::show(msg::Type::Warning, PictureIO::damagedMessage(QFileInfo(path).fileName()), msg::Ok);
    FPictureSteps.clear();
    FMergedUnwritten = false;
    m_history.Restart(); // another picture: no step of the old one applies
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

void Document::OpenFile(const QString& path)
{
    // The name becomes the document's only once its picture has loaded: a refused or
    // unreadable file must never be overwritten with the picture that is still shown.
    const bool loaded = LoadImageFile(path);
    if (loaded)
        FFileName = path;
    m_needs.enableEditing(loaded);
    if (loaded)
        Q_EMIT pictureOpened(path);
}

bool Document::SaveImageFile(const QString& path)
{
    m_needs.finishDerive(); // every saved pixel is the whole-picture derive
    // The objects are merged into the picture whatever the write does: the history starts again.
    const auto restart = m_history.RestartAfter();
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
    writeFileReplacing(path, FPhotoMetadata.writeInto(PictureIO::encodeJpegFor(path, picture, FPhotoMetadata.room()), picture));
    FMergedUnwritten = false;
    FAdjustmentUnsaved = false;
    setChangeCounter(0);
    setModified(false);
    Q_EMIT saved(path);
    return true;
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
