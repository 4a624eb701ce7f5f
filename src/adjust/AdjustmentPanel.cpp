// The adjustment pipeline: the displayed picture is always derived afresh from
// the working picture with the three slider positions; rotation and crop change
// the working picture itself and derive again.
#include "adjust/AdjustmentPanel.h"

#include "app/Guarded.h"
#include "app/NamedControls.h"

#include "adjust/ColorAdjustment.h"
#include "adjust/RotateCrop.h"
#include "app/Document.h"
#include "history/EditHistory.h"

#include <QBoxLayout>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include "platform/LayeredView.h"
#include <QSlider>
#include <QTimer>

namespace {
// Each step button moves its slider by 5, clamped to the range: from 97, up gives min(100, 102) =
// 100.
constexpr int StepSize = 5;
// The fixed rectangle of the crop button, corners inclusive.
constexpr int CropX1 = 20, CropY1 = 20, CropX2 = 200, CropY2 = 200;
} // namespace

// FDerive gets a lambda that returns the document's working bitmap by reference, so each derive
// reads the working picture as it is then, including after a turn or crop replaces it. The
// document and history are held by reference and must outlive the panel.
AdjustmentPanel::AdjustmentPanel(QWidget* panel, LayeredView* view, Document& document, EditHistory& history,
                                 QObject* parent)
    : QObject(parent), m_panel(panel), Image321(view), m_document(document), m_history(history),
      FDerive(view, [this]() -> const QImage& { return m_document.workBitmap(); })
{
}

void AdjustmentPanel::AddRotateButtons(QGridLayout* grid, int row)
{
    btnRotateLeft = toolButton(m_panel, "btnRotateLeft", QStringLiteral("\u21b6"), QStringLiteral("Rotate Image Left"));
    btnRotateRight = toolButton(m_panel, "btnRotateRight", QStringLiteral("\u21b7"), QStringLiteral("Rotate Image Right"));
    grid->addWidget(btnRotateLeft, row, 0);
    grid->addWidget(btnRotateRight, row, 1);
    // Every click goes through guarded. The crop button is hidden but still connected, so a click
    // made from code still crops.
    connect(btnRotateLeft, &QToolButton::clicked, this, [this] { guarded([&] { btnRotateLeftClick(); }); });
    connect(btnRotateRight, &QToolButton::clicked, this, [this] { guarded([&] { btnRotateRightClick(); }); });
    btnCrop = named(new QPushButton(QStringLiteral("Crop"), m_panel), "btnCrop");
    btnCrop->setVisible(false); // kept out of the user's reach
    connect(btnCrop, &QPushButton::clicked, this, [this] { guarded([&] { btnCropClick(); }); });
}

void AdjustmentPanel::AddSliders(QVBoxLayout* column)
{
    // Holds the addresses of the member pointers, so the loop below fills tbBrightness,
    // lblBrightness and the rest in place.
    struct SliderInfo {
        QSlider** slider;
        QLabel** label;
        QToolButton** down;
        QToolButton** up;
        const char* sliderName;
        const char* labelName;
        const char* downName;
        const char* upName;
        const char* caption;
    };
    const SliderInfo sliders[] = {
        {&tbBrightness, &lblBrightness, &btnBrightnessDown, &btnBrightnessUp, "tbBrightness", "lblBrightness",
         "btnBrightnessDown", "btnBrightnessUp", "Brightness: 0"},
        {&tbContrast, &lblContrast, &btnContrastDown, &btnContrastUp, "tbContrast", "lblContrast",
         "btnContrastDown", "btnContrastUp", "Contrast: 0"},
        {&tbSaturation, &lblSaturation, &btnSaturationDown, &btnSaturationUp, "tbSaturation", "lblSaturation",
         "btnSaturationDown", "btnSaturationUp", "Saturation: 0"},
    };
    for (const SliderInfo& s : sliders) {
        *s.label = named(new QLabel(QString::fromLatin1(s.caption), m_panel), s.labelName);
        column->addWidget(*s.label);
        // Each slider gets a row under its label: down button, slider taking the spare width, up
        // button. The range is -100 to 100 with single and page steps of 1.
        auto* row = new QHBoxLayout;
        *s.down = named(new QToolButton(m_panel), s.downName);
        (*s.down)->setText(QStringLiteral("-"));
        (*s.down)->setAutoRaise(true);
        *s.slider = named(new QSlider(Qt::Horizontal, m_panel), s.sliderName);
        (*s.slider)->setRange(-100, 100);
        (*s.slider)->setValue(0);
        (*s.slider)->setSingleStep(1);
        (*s.slider)->setPageStep(1);
        (*s.slider)->setTickInterval(20);
        (*s.slider)->setTickPosition(QSlider::TicksBelow);
        *s.up = named(new QToolButton(m_panel), s.upName);
        (*s.up)->setText(QStringLiteral("+"));
        (*s.up)->setAutoRaise(true);
        row->addWidget(*s.down);
        row->addWidget(*s.slider, 1);
        row->addWidget(*s.up);
        column->addLayout(row);
    }
    // The slider handlers are connected only after all three sliders exist, since each change
    // derives with all three positions.
    connect(tbBrightness, &QSlider::valueChanged, this, [this] { guarded([&] { tbBrightnessChange(); }); });
    connect(tbContrast, &QSlider::valueChanged, this, [this] { guarded([&] { tbContrastChange(); }); });
    connect(tbSaturation, &QSlider::valueChanged, this, [this] { guarded([&] { tbSaturationChange(); }); });
    // The step buttons are not wrapped in guarded here; their setValue emits valueChanged, and
    // that goes through the guarded slider connection.
    connect(btnBrightnessDown, &QToolButton::clicked, this, [this] { btnBrightnessDownClick(); });
    connect(btnBrightnessUp, &QToolButton::clicked, this, [this] { btnBrightnessUpClick(); });
    connect(btnContrastDown, &QToolButton::clicked, this, [this] { btnContrastDownClick(); });
    connect(btnContrastUp, &QToolButton::clicked, this, [this] { btnContrastUpClick(); });
    connect(btnSaturationDown, &QToolButton::clicked, this, [this] { btnSaturationDownClick(); });
    connect(btnSaturationUp, &QToolButton::clicked, this, [this] { btnSaturationUpClick(); });
    m_history.WatchSliders({tbBrightness, tbContrast, tbSaturation});
}

void AdjustmentPanel::ShowDerivedPicture()
{
    // Clearing the flag makes a queued drag callback do nothing once a derive has already used the
    // latest positions.
    FDerivePending = false;
    FDerive.show(tbBrightness->value(), tbContrast->value(), tbSaturation->value());
}

void AdjustmentPanel::FinishDerivedPicture()
{
    FDerive.finish();
}

void AdjustmentPanel::AbandonDerivedPicture()
{
    FDerive.abandon();
}

void AdjustmentPanel::ShowWorkingPicture()
{
    FDerive.showWorking();
}

void AdjustmentPanel::tbBCSChange()
{
    // The picture is derived first, then the document is told and the history records the
    // adjustment.
    ShowDerivedPicture();
    m_document.PictureAdjusted();
    m_history.RecordAdjustment();
}

void AdjustmentPanel::SliderMoved(QSlider* slider, QLabel* label, const char* format)
{
    // During a drag, only the first report sets the flag and queues a zero-delay callback. Later
    // reports find it set and queue nothing, so the callback derives once with the positions
    // current when it runs. It checks the flag again because ShowDerivedPicture or
    // ResetAdjustments may have cleared it.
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
        // Keyboard, wheel and step-button changes derive at once.
        tbBCSChange();
    }
    // The label follows every report, including those whose derive is deferred.
    label->setText(QString::asprintf(format, slider->value()));
}

void AdjustmentPanel::tbBrightnessChange() { SliderMoved(tbBrightness, lblBrightness, "Brightness: %d"); }
void AdjustmentPanel::tbContrastChange() { SliderMoved(tbContrast, lblContrast, "Contrast: %d"); }
void AdjustmentPanel::tbSaturationChange() { SliderMoved(tbSaturation, lblSaturation, "Saturation: %d"); }

// Setting the position through the slider runs its change handler only when the position changes.
void AdjustmentPanel::btnBrightnessDownClick() { tbBrightness->setValue(qMax(tbBrightness->minimum(), tbBrightness->value() - StepSize)); }
// At 100 the value does not change, so no handler runs and nothing is derived.
void AdjustmentPanel::btnBrightnessUpClick() { tbBrightness->setValue(qMin(tbBrightness->maximum(), tbBrightness->value() + StepSize)); }
void AdjustmentPanel::btnContrastDownClick() { tbContrast->setValue(qMax(tbContrast->minimum(), tbContrast->value() - StepSize)); }
void AdjustmentPanel::btnContrastUpClick() { tbContrast->setValue(qMin(tbContrast->maximum(), tbContrast->value() + StepSize)); }
void AdjustmentPanel::btnSaturationDownClick() { tbSaturation->setValue(qMax(tbSaturation->minimum(), tbSaturation->value() - StepSize)); }
void AdjustmentPanel::btnSaturationUpClick() { tbSaturation->setValue(qMin(tbSaturation->maximum(), tbSaturation->value() + StepSize)); }

void AdjustmentPanel::TransformWorkBitmap(const std::function<void(QImage&)>& operation)
{
    // The operations build their result in a new buffer, so the working picture is
    // untouched until the result replaces it.
    QImage changed = m_document.workBitmap();
    // The copy shares the working picture's data until the operation writes its result.
    operation(changed);
    m_document.workBitmap() = std::move(changed);
    // The working picture is shown as it is only when all three sliders are at 0 and it is RGB32.
    // Any other format is derived even at 0, since the derive converts it.
    if (tbBrightness->value() == 0 && tbContrast->value() == 0 && tbSaturation->value() == 0
        && m_document.workBitmap().format() == QImage::Format_RGB32) {
        ShowWorkingPicture(); // nothing to adjust
    } else {
        ShowDerivedPicture();
    }
    // The size signal is sent before the document is told of the change.
    ShowImageSize();
    m_document.PictureAdjusted();
}

void AdjustmentPanel::btnRotateLeftClick()
{
    TransformWorkBitmap([](QImage& picture) { RotatePicture(picture, 90); });
    // Left is a 90 turn and right a 270 turn, both here and in ReplayPictureSteps.
    m_document.PictureStepDone(PictureStep::TurnLeft);
    m_history.RecordTurn(90);
}

void AdjustmentPanel::btnRotateRightClick()
{
    TransformWorkBitmap([](QImage& picture) { RotatePicture(picture, 270); });
    m_document.PictureStepDone(PictureStep::TurnRight);
    m_history.RecordTurn(270);
}

void AdjustmentPanel::btnCropClick()
{
    // The picture before the crop is kept for the history record, taken before TransformWorkBitmap
    // replaces it.
    const QImage before = m_document.workBitmap(); // shared, not copied
    TransformWorkBitmap([](QImage& picture) { CropPicture(picture, CropX1, CropY1, CropX2, CropY2); });
    m_document.PictureStepDone(PictureStep::Crop);
    m_history.RecordCrop(before);
}

void AdjustmentPanel::ReplayPictureSteps(const PictureSteps& steps)
{
    // Each step is a separate transform: it derives or shows the picture, sends a size and tells
    // the document, but records nothing in the history.
    for (const PictureStep step : steps) {
        TransformWorkBitmap([step](QImage& picture) {
            switch (step) {
            case PictureStep::TurnLeft: RotatePicture(picture, 90); break;
            case PictureStep::TurnRight: RotatePicture(picture, 270); break;
            case PictureStep::Crop: CropPicture(picture, CropX1, CropY1, CropX2, CropY2); break;
            }
        });
        m_document.PictureStepDone(step);
    }
}

void AdjustmentPanel::ShowImageSize() { Q_EMIT imageSizeChanged(m_document.workBitmap().size()); }

void AdjustmentPanel::ResetAdjustments()
{
    // QSignalBlocker keeps valueChanged from firing, so no derive or history record follows. The
    // labels are then set by hand and the pending flag is cleared so a queued drag callback does
    // nothing.
    for (QSlider* slider : {tbBrightness, tbContrast, tbSaturation}) {
        const QSignalBlocker block(slider);
        slider->setValue(0);
    }
    FDerivePending = false;
    lblBrightness->setText(QStringLiteral("Brightness: 0"));
    lblContrast->setText(QStringLiteral("Contrast: 0"));
    lblSaturation->setText(QStringLiteral("Saturation: 0"));
}

void AdjustmentPanel::ResetAfterSave()
{
    ResetAdjustments();
    // prepareBuffer follows the reset because the sliders are at 0 by then.
    FDerive.prepareBuffer(); // the shown picture shares the working picture now
}

std::array<int, 3> AdjustmentPanel::SliderPositions() const
{
    // The order is brightness, contrast, saturation, the same order RestoreSliders takes.
    return {tbBrightness->value(), tbContrast->value(), tbSaturation->value()};
}

bool AdjustmentPanel::RestoreSliders(const std::array<int, 3>& positions)
{
    QSlider* const sliders[] = {tbBrightness, tbContrast, tbSaturation};
    QLabel* const labels[] = {lblBrightness, lblContrast, lblSaturation};
    const char* const formats[] = {"Brightness: %d", "Contrast: %d", "Saturation: %d"};
    bool moved = false;
    // Unchanged sliders are skipped. The others are set with their signals blocked, so nothing is
    // derived or recorded. Each label is read back from the slider, which clamps an out-of-range
    // value: 150 shows as 100.
    for (size_t i = 0; i < 3; ++i) {
        if (sliders[i]->value() == positions[i])
            continue;
        const QSignalBlocker block(sliders[i]);
        sliders[i]->setValue(positions[i]);
        labels[i]->setText(QString::asprintf(formats[i], sliders[i]->value()));
        moved = true;
    }
    // The caller decides whether to derive; true means at least one slider changed position.
    return moved;
}
