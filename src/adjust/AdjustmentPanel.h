#pragma once
// The adjustment panel: the brightness, contrast and saturation sliders with their
// labels and step buttons, the quarter turns and the crop, and the pipeline that
// shows the working picture derived with the three slider positions.
#include "adjust/DerivePipeline.h"
#include "adjust/PictureSteps.h"

#include <QObject>
#include <QSize>

#include <array>
#include <functional>

class Document;
class EditHistory;
class LayeredView;
class QGridLayout;
class QImage;
class QLabel;
class QPushButton;
class QSlider;
class QToolButton;
class QVBoxLayout;
class QWidget;

class AdjustmentPanel : public QObject {
    Q_OBJECT
public:
    // view: where the picture is shown; the panel's controls are made on panel.
    AdjustmentPanel(QWidget* panel, LayeredView* view, Document& document, EditHistory& history, QObject* parent);

    // The turn buttons into row of grid (and the crop button, kept out of sight).
    void AddRotateButtons(QGridLayout* grid, int row);
    // The three sliders, each under its label between its step buttons.
    void AddSliders(QVBoxLayout* column);

    void ShowDerivedPicture();
    void FinishDerivedPicture();  // before the displayed picture is read as a whole
    void AbandonDerivedPicture(); // before the displayed picture is replaced
    void ShowWorkingPicture();    // the working picture shown as it is (every slider at 0)
    void ResetAdjustments();      // sliders and labels back to 0, nothing derived
    void ResetAfterSave();        // the saved picture is the working picture now
    void ShowImageSize();

    std::array<int, 3> SliderPositions() const;
    // Puts the sliders at positions without deriving; true when one moved.
    bool RestoreSliders(const std::array<int, 3>& positions);
    adjust::PartialDerive& partialDerive() { return FDerive.partialDerive(); }
    const adjust::ReducedPreview& reducedPreview() const { return FDerive.reducedPreview(); }
    const adjust::DerivePipeline& derivePipeline() const { return FDerive; }

    void tbBCSChange();
    void tbBrightnessChange();
    void tbContrastChange();
    void tbSaturationChange();
    void btnBrightnessDownClick();
    void btnBrightnessUpClick();
    void btnContrastDownClick();
    void btnContrastUpClick();
    void btnSaturationDownClick();
    void btnSaturationUpClick();
    void btnRotateLeftClick();
    void btnRotateRightClick();
    void btnCropClick();
    // Makes steps again on the working picture, as their buttons make them, without
    // undo steps of their own (a recovered session replays what was done).
    void ReplayPictureSteps(const PictureSteps& steps);

Q_SIGNALS:
    void imageSizeChanged(QSize size); // the working picture's size, after a turn or crop

private:
    void TransformWorkBitmap(const std::function<void(QImage&)>& operation);
    void SliderMoved(QSlider* slider, QLabel* label, const char* format);

    QWidget* m_panel;
    LayeredView* Image321;
    Document& m_document;
    EditHistory& m_history;
    adjust::DerivePipeline FDerive; // the working picture derived into Image321
    bool FDerivePending = false;

    QToolButton* btnRotateLeft = nullptr;
    QToolButton* btnRotateRight = nullptr;
    QPushButton* btnCrop = nullptr;
    QSlider* tbBrightness = nullptr;
    QSlider* tbContrast = nullptr;
    QSlider* tbSaturation = nullptr;
    QLabel* lblBrightness = nullptr;
    QLabel* lblContrast = nullptr;
    QLabel* lblSaturation = nullptr;
    QToolButton* btnBrightnessDown = nullptr;
    QToolButton* btnBrightnessUp = nullptr;
    QToolButton* btnContrastDown = nullptr;
    QToolButton* btnContrastUp = nullptr;
    QToolButton* btnSaturationDown = nullptr;
    QToolButton* btnSaturationUp = nullptr;
};
