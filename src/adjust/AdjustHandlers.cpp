// The adjustment pipeline: the displayed picture is always derived afresh from
// the working picture with the three slider positions; rotation and crop change
// the working picture itself and derive again.
#include "app/Lumacet_Main.h"

#include "app/Guarded.h"

#include "adjust/ColorAdjustment.h"
#include "adjust/DeriveOnPaint.h"
#include "adjust/RotateCrop.h"
#include "app/Document.h"
#include "history/EditHistory.h"

#include <QLabel>
#include <QLineEdit>
#include <QSlider>
#include <QTimer>

namespace {
constexpr int StepSize = 5;
// The fixed rectangle of the crop button, corners inclusive.
constexpr int CropX1 = 20, CropY1 = 20, CropX2 = 200, CropY2 = 200;
} // namespace

void TfrmLumacet_Main::ShowDerivedPicture()
{
    FDerivePending = false;
    const int brightness = tbBrightness->value(), contrast = tbContrast->value(), saturation = tbSaturation->value();
    // A report that changes nothing costs nothing.
    if (FPartialDerive.alreadyShows(FDocument->workBitmap(), Image321->bitmap(), brightness, contrast, saturation))
        return;
    if (!FDeriveOnPaint)
        FDeriveOnPaint = new adjust::DeriveOnPaint(Image321, FPartialDerive);
    // Only the rows in sight are derived now, the rest in the background; a
    // repaint derives what it shows, and a save waits for the whole picture.
    const QRect visible = Image321->visiblePictureRect();
    // Reuse the shown picture's buffer: a slider report then costs one pass over
    // the pixels. Moving it out keeps its address, so the last report's workers
    // may go on until the new pass takes their chunks over.
    QImage shown = Image321->takeBitmap();
    try {
        FPartialDerive.start(FDocument->workBitmap(), shown, brightness, contrast, saturation, visible);
    } catch (...) {
        Image321->setBitmap(std::move(shown));
        throw;
    }
    Image321->setBitmap(std::move(shown));
    FPartialDerive.noteShown(Image321->bitmap());
}

void TfrmLumacet_Main::FinishDerivedPicture()
{
    FPartialDerive.finish();
}

void TfrmLumacet_Main::AbandonDerivedPicture()
{
    FPartialDerive.abandon();
    FPartialDerive.forgetShown();
}

void TfrmLumacet_Main::ShowWorkingPicture()
{
    // A 32-bit RGB picture is opaque: the displayed picture shares the working
    // picture's pixels instead of copying them, and the next report's buffer is
    // made in the background meanwhile.
    AbandonDerivedPicture();
    Image321->setBitmap(FDocument->workBitmap());
    FPartialDerive.prepareBuffer(FDocument->workBitmap().size());
}

void TfrmLumacet_Main::tbBCSChange()
{
    ShowDerivedPicture();
    FDocument->PictureAdjusted();
    FHistory->RecordAdjustment();
}

void TfrmLumacet_Main::SliderMoved(QSlider* slider, QLabel* label, const char* format)
{
    if (slider->isSliderDown()) {
        // While the thumb is dragged, positions that arrive during a derive are not
        // queued up behind it: one derive runs afterwards with the latest positions
        // (and enables Apply once it has succeeded).
        if (!FDerivePending) {
            FDerivePending = true;
            QTimer::singleShot(0, this, [this] {
                if (FDerivePending)
                    guarded([&] { tbBCSChange(); });
            });
        }
    } else {
        tbBCSChange();
    }
    label->setText(QString::asprintf(format, slider->value()));
}

void TfrmLumacet_Main::tbBrightnessChange() { SliderMoved(tbBrightness, lblBrightness, "Brightness: %d"); }
void TfrmLumacet_Main::tbContrastChange() { SliderMoved(tbContrast, lblContrast, "Contrast: %d"); }
void TfrmLumacet_Main::tbSaturationChange() { SliderMoved(tbSaturation, lblSaturation, "Saturation: %d"); }

// Setting the position through the slider runs its change handler only when the position changes.
void TfrmLumacet_Main::btnBrightnessDownClick() { tbBrightness->setValue(qMax(tbBrightness->minimum(), tbBrightness->value() - StepSize)); }
void TfrmLumacet_Main::btnBrightnessUpClick() { tbBrightness->setValue(qMin(tbBrightness->maximum(), tbBrightness->value() + StepSize)); }
void TfrmLumacet_Main::btnContrastDownClick() { tbContrast->setValue(qMax(tbContrast->minimum(), tbContrast->value() - StepSize)); }
void TfrmLumacet_Main::btnContrastUpClick() { tbContrast->setValue(qMin(tbContrast->maximum(), tbContrast->value() + StepSize)); }
void TfrmLumacet_Main::btnSaturationDownClick() { tbSaturation->setValue(qMax(tbSaturation->minimum(), tbSaturation->value() - StepSize)); }
void TfrmLumacet_Main::btnSaturationUpClick() { tbSaturation->setValue(qMin(tbSaturation->maximum(), tbSaturation->value() + StepSize)); }

void TfrmLumacet_Main::TransformWorkBitmap(const std::function<void(QImage&)>& operation)
{
    // The operations build their result in a new buffer, so the working picture is
    // untouched until the result replaces it.
    QImage changed = FDocument->workBitmap();
    operation(changed);
    FDocument->workBitmap() = std::move(changed);
    if (tbBrightness->value() == 0 && tbContrast->value() == 0 && tbSaturation->value() == 0
        && FDocument->workBitmap().format() == QImage::Format_RGB32) {
        ShowWorkingPicture(); // nothing to adjust
    } else {
        ShowDerivedPicture();
    }
    ShowImageSize();
    FDocument->PictureAdjusted();
}

void TfrmLumacet_Main::btnRotateLeftClick()
{
    TransformWorkBitmap([](QImage& picture) { RotatePicture(picture, 90); });
    FHistory->RecordTurn(90);
}

void TfrmLumacet_Main::btnRotateRightClick()
{
    TransformWorkBitmap([](QImage& picture) { RotatePicture(picture, 270); });
    FHistory->RecordTurn(270);
}

void TfrmLumacet_Main::btnCropClick()
{
    const QImage before = FDocument->workBitmap(); // shared, not copied
    TransformWorkBitmap([](QImage& picture) { CropPicture(picture, CropX1, CropY1, CropX2, CropY2); });
    FHistory->RecordCrop(before);
}

void TfrmLumacet_Main::ShowImageSize()
{
    // The size fields follow the working picture once a picture is loaded.
    if (Edit_FileName->text().isEmpty())
        return;
    Edit_ImageWidth->setText(QString::number(FDocument->workBitmap().width()));
    Edit_ImageHeight->setText(QString::number(FDocument->workBitmap().height()));
}

void TfrmLumacet_Main::ResetAdjustments()
{
    for (QSlider* slider : {tbBrightness, tbContrast, tbSaturation}) {
        const QSignalBlocker block(slider);
        slider->setValue(0);
    }
    FDerivePending = false;
    lblBrightness->setText(QStringLiteral("Brightness: 0"));
    lblContrast->setText(QStringLiteral("Contrast: 0"));
    lblSaturation->setText(QStringLiteral("Saturation: 0"));
}
