// The main window's side of undo and redo: its state taken as an EditState, and
// put back from one.
#include "app/Lumacet_Main.h"

#include "app/Guarded.h"

#include "adjust/AdjustmentPanel.h"
#include "app/Document.h"
#include "history/EditHistory.h"

#include "platform/ColorBox.h"

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QSlider>
#include <QTimer>

#include <algorithm>

// FPanelValues is the fixed order that CaptureEditState writes values in and RestoreEditState
// reads them back in, so it is filled once, before the history is installed.
void TfrmLumacet_Main::BuildEditHistory(QMenu* edit)
{
    // The panel's controls that hold values, in a fixed order.
    const QList<QWidget*> all = Panel_Properties->findChildren<QWidget*>();
    // Only named combo boxes, spin boxes and the two named controls are kept; unnamed ones have no
    // stable place in the sorted order.
    for (QWidget* w : all)
        if ((qobject_cast<QComboBox*>(w) || qobject_cast<QSpinBox*>(w) || w == Edit_Text || w == CheckList_Style)
            && !w->objectName().isEmpty())
            FPanelValues.push_back(w);
    // Sorting by name makes the order independent of the order findChildren returns.
    std::sort(FPanelValues.begin(), FPanelValues.end(),
              [](const QWidget* a, const QWidget* b) { return a->objectName() < b->objectName(); });
    FHistory->Install(edit);
    FHistory->Restart();
}

EditState TfrmLumacet_Main::CaptureEditState(const EditState& earlier) const
{
    EditState state;
    const int count = FImageObjects.Count();
    state.items.reserve(size_t(count));
    for (int i = 0; i < count; ++i)
        state.items.push_back(CaptureItem(*FImageObjects.Items(i), i, Image321->layers().at(i)->location(), earlier));
    // A selected layer whose index falls outside the object list is stored as no selection.
    state.selected = FSelectedLayer && FSelectedLayer->index() < count ? FSelectedLayer->index() : -1;
    state.sliders = FAdjustments->SliderPositions();
    state.counter = FDocument->changeCounter();
    state.apply = FDocument->modified();
    state.adjustmentUnsaved = FDocument->adjustmentUnsaved();
    // Each control adds a fixed number of entries: one for a colour box, two for a combo box
    // (text, then index), one for a spin box or line edit, and one per item for a list. The colour
    // box is tested before QComboBox so it takes its own branch.
    for (QWidget* w : FPanelValues) {
        if (auto* colors = qobject_cast<ColorBox*>(w)) {
            state.panel << QVariant::fromValue(qint64(colors->selected()));
        } else if (auto* combo = qobject_cast<QComboBox*>(w)) {
            // Both text and index are kept; the restore uses the text for an editable combo box
            // and the index otherwise.
            state.panel << QVariant(combo->currentText()) << QVariant(combo->currentIndex());
        } else if (auto* spin = qobject_cast<QSpinBox*>(w)) {
            state.panel << QVariant(spin->text());
        } else if (auto* edit = qobject_cast<QLineEdit*>(w)) {
            state.panel << QVariant(edit->text());
        } else if (auto* list = qobject_cast<QListWidget*>(w)) {
            for (int i = 0; i < list->count(); ++i)
                state.panel << QVariant(int(list->item(i)->checkState()));
        }
    }
    return state;
}

void TfrmLumacet_Main::RestoreEditState(const EditState& state, bool pictureChanged)
{
    // Stopped before the rebuild and again after it, so no sizing started along the way is left
    // pending.
    tmrImageObjectSizing->stop();
    // Deselecting before the layers go detaches the frame from its child first.
    SelectObjectLayer(nullptr);
    RemoveAllLayers();
    FImageObjects.Clear();
    // Layers are made again in stacking order, each with the painter of its kind and direction.
    std::vector<Layer*> layers;
    layers.reserve(state.items.size());
    for (const EditState::Item& item : state.items) {
        Layer* layer = item.object->FKind == okBitmap ? static_cast<Layer*>(NewPictureLayer(1, 1)) : NewObjectLayer(1, 1);
        layer->setLocation(item.location);
        // The list gets its own clone, so later edits never touch the shared record in the state.
        const int index = FImageObjects.Add(CloneObject(*item.object));
        BindPainter(layer, *FImageObjects.Items(index));
        layers.push_back(layer);
    }

    const bool slidersMoved = FAdjustments->RestoreSliders(state.sliders);
    // The derived picture is redrawn only when the sliders actually moved or the picture was
    // replaced.
    if (slidersMoved || pictureChanged) {
        FAdjustments->ShowDerivedPicture();
        FAdjustments->ShowImageSize();
    }

    // An index outside the rebuilt layers, including -1, shows nothing selected.
    if (state.selected >= 0 && state.selected < int(layers.size()))
        SelectObjectLayer(layers[size_t(state.selected)]);
    else
        ShowNothingSelected();
    // Picture layers get their image now, as a new picture object does.
    for (Layer* layer : layers)
        if (layer->type() == Layer::Type::Bitmap) {
            QImage none;
            PaintPictureLayer(*layer, none, layer->location());
        }
    tmrImageObjectSizing->stop();
    // The values shown are those of the selected object already; with none selected
    // they are the values the next new object takes.
    qsizetype next = 0;
    // Once the stored values run out, value() returns an invalid QVariant: colour boxes and
    // non-editable combo boxes then keep their value, while text fields receive an empty string.
    auto value = [&] { return next < state.panel.size() ? state.panel[next++] : QVariant(); };
    for (QWidget* w : FPanelValues) {
        // Signals are blocked so that a restored value is not taken as a user edit.
        const QSignalBlocker block(w);
        if (auto* colors = qobject_cast<ColorBox*>(w)) {
            if (const QVariant v = value(); v.isValid())
                colors->setSelected(TColor(v.toLongLong()));
        } else if (auto* combo = qobject_cast<QComboBox*>(w)) {
            const QVariant text = value(), index = value();
            if (combo->isEditable())
                combo->setCurrentText(text.toString());
            else if (index.isValid())
                combo->setCurrentIndex(index.toInt());
        } else if (auto* spin = qobject_cast<QSpinBox*>(w)) {
            // Written as the program writes them: no typed size becomes pending.
            tmrImageObjectSizingTag = 1;
            spin->findChild<QLineEdit*>()->setText(value().toString());
            tmrImageObjectSizingTag = 0;
        } else if (auto* edit = qobject_cast<QLineEdit*>(w)) {
            edit->setText(value().toString());
        } else if (auto* list = qobject_cast<QListWidget*>(w)) {
            for (int i = 0; i < list->count(); ++i)
                list->item(i)->setCheckState(Qt::CheckState(value().toInt()));
        }
    }
    // The document flags are set after everything else, so they end exactly as stored, whatever
    // the writes above did.
    FDocument->setAdjustmentUnsaved(state.adjustmentUnsaved);
    FDocument->setChangeCounter(state.counter);
    FDocument->setModified(state.apply);
    // One repaint for the whole rebuilt view.
    Image321->invalidate();
}
