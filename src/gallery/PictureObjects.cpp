// Picture objects: the gallery's handlers on the main window, the creation of a
// picture object from the selected thumbnail, its painter, and the size fields with
// their half-second timer.
#include "app/Lumacet_Main.h"

#include "app/Guarded.h"

#include "gallery/GalleryFiles.h"
#include "gallery/GalleryView.h"
#include "gallery/PictureLoader.h"
#include "history/EditHistory.h"
#include "render/Rounding.h"

#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTimer>

namespace {

constexpr int SizingDelayMs = 500;

// A size field's value; text that is not a whole number counts as 0.
int FieldValue(const QSpinBox* field)
{
    bool ok = false;
    const int value = field->cleanText().trimmed().toInt(&ok);
    return ok ? value : 0;
}

// Hands the drag events of the picture view to the main window's handlers.
class DropFilter : public QObject {
public:
    DropFilter(QObject* parent, std::function<bool(QObject*)> over, std::function<void(QObject*)> drop)
        : QObject(parent), m_over(std::move(over)), m_drop(std::move(drop)) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::DragEnter:
        case QEvent::DragMove: {
            auto* e = static_cast<QDragMoveEvent*>(event);
            if (m_over(GallerySourceOf(e->mimeData()))) {
                e->setDropAction(Qt::CopyAction);
                e->accept();
            } else {
                e->ignore();
            }
            return true;
        }
        case QEvent::Drop: {
            auto* e = static_cast<QDropEvent*>(event);
            e->setDropAction(Qt::CopyAction);
            e->accept();
            m_drop(GallerySourceOf(e->mimeData()));
            return true;
        }
        default: return QObject::eventFilter(watched, event);
        }
    }

private:
    std::function<bool(QObject*)> m_over;
    std::function<void(QObject*)> m_drop;
};

} // namespace

void TfrmLumacet_Main::BuildPictureObjects()
{
    tmrImageObjectSizing = new QTimer(this);
    tmrImageObjectSizing->setObjectName(QStringLiteral("tmrImageObjectSizing"));
    tmrImageObjectSizing->setInterval(SizingDelayMs);
    tmrImageObjectSizingTag = 0;
    connect(tmrImageObjectSizing, &QTimer::timeout, this, [this] { guarded([&] { tmrImageObjectSizingTimer(); }); });
    // Every change of the text counts, also one that leaves no number in it (the spin
    // box itself reports only changes of its value).
    connect(spinImageObjectWidth->findChild<QLineEdit*>(), &QLineEdit::textChanged, this,
            [this] { spinImageObjectWidthChange(); });
    connect(spinImageObjectHeight->findChild<QLineEdit*>(), &QLineEdit::textChanged, this,
            [this] { spinImageObjectHeightChange(); });

    ImageEnMView1->setOnDoubleClick([this] { guarded([&] { ImageEnMView1DblClick(); }); });
    ImageEnMView1->setOnMouseMove([this](Qt::MouseButtons buttons) { ImageEnMView1MouseMove(buttons); });
    ImageEnMView1->setOnEndDrag([this] { ImageEnMView1EndDrag(); });
    Image321->setAcceptDrops(true);
    Image321->installEventFilter(new DropFilter(
        Image321, [this](QObject* source) { return Image321DragOver(source); },
        [this](QObject* source) { guarded([&] { Image321DragDrop(source); }); }));
}

void TfrmLumacet_Main::FillGallery()
{
    ImageEnMView1->fill(GalleryFolder());
}

void TfrmLumacet_Main::ImageEnMView1DblClick()
{
    const QString path = ImageEnMView1->selectedPath();
    if (path.isEmpty())
        return;
    // A file that cannot be read stops here, before anything is created; the error
    // names the file.
    const QImage picture = LoadGalleryPicture(path);
    auto object = std::make_unique<TImageBitmap>(&picture, clWhite, FDefaults->bitmap().FDimW, FDefaults->bitmap().FDimH);
    BitmapLayer* layer = NewPictureLayer(object->FDimW, object->FDimH);
    AddNewObject(std::move(object), layer);
    // Gives the layer its image and the size fields and remembered size the new size.
    QImage none;
    PaintPictureLayer(*layer, none, layer->location());
}

void TfrmLumacet_Main::ImageEnMView1MouseMove(Qt::MouseButtons buttons)
{
    if (buttons & Qt::LeftButton)
        ImageEnMView1->startGalleryDrag();
}

void TfrmLumacet_Main::ImageEnMView1EndDrag()
{
    ImageEnMView1->endDragState();
}

bool TfrmLumacet_Main::Image321DragOver(QObject* source)
{
    return source != nullptr && source == ImageEnMView1;
}

void TfrmLumacet_Main::Image321DragDrop(QObject* source)
{
    // Where it is dropped plays no part: the picture is placed as a double-click places it.
    if (Image321DragOver(source) && !ImageEnMView1->selectedPath().isEmpty())
        ImageEnMView1DblClick();
}

void TfrmLumacet_Main::PaintPictureLayer(Layer& layer, QImage&, const QRectF&)
{
    if (layer.type() != Layer::Type::Bitmap)
        return;
    TImageObject* object = ObjectOfLayer(&layer);
    if (!object || object->FKind != okBitmap)
        return;
    if (&layer == FSelectedLayer) {
        const QRectF r = layer.location();
        const int w = nearestCoordinate(r.width()), h = nearestCoordinate(r.height());
        const bool resized = w != FDefaults->bitmap().FDimW || h != FDefaults->bitmap().FDimH;
        FDefaults->bitmap().FDimW = w;
        FDefaults->bitmap().FDimH = h;
        // Any repaint of the view paints this layer: the fields are written when the
        // object has a new size, or when they show another size and the user is not
        // typing one, so that a repaint never overwrites a size being typed.
        const bool fieldsDiffer = FieldValue(spinImageObjectWidth) != w || FieldValue(spinImageObjectHeight) != h;
        if (resized || (fieldsDiffer && !tmrImageObjectSizing->isActive())) {
            // The fields follow the object; their change handlers must not start the timer.
            tmrImageObjectSizingTag = 1;
            try {
                spinImageObjectWidth->setValue(w);
                spinImageObjectHeight->setValue(h);
                // The spin box writes its edit field quietly; the change still counts,
                // and a change by the program ends a pending period.
                spinImageObjectWidthChange();
                spinImageObjectHeightChange();
            } catch (...) {
                tmrImageObjectSizingTag = 0;
                throw;
            }
            tmrImageObjectSizingTag = 0;
        }
    }
    FPictureLayerImages.renew(static_cast<BitmapLayer&>(layer), static_cast<const TImageBitmap&>(*object));
}

void TfrmLumacet_Main::spinImageObjectWidthChange()
{
    // Each change by the user restarts the period; a change by the program ends it.
    tmrImageObjectSizing->stop();
    if (tmrImageObjectSizingTag == 0)
        tmrImageObjectSizing->start();
}

void TfrmLumacet_Main::spinImageObjectHeightChange()
{
    spinImageObjectWidthChange();
}

void TfrmLumacet_Main::tmrImageObjectSizingTimer()
{
    tmrImageObjectSizing->stop();
    TImageObject* object = SelectedObject();
    if (!FSelectedLayer || !object || object->FKind != okBitmap)
        return;
    const int w = FieldValue(spinImageObjectWidth), h = FieldValue(spinImageObjectHeight);
    if (w <= 0 || h <= 0)
        return;
    FDefaults->bitmap().FDimH = object->FDimH = h;
    FDefaults->bitmap().FDimW = object->FDimW = w;
    const QRectF r = FSelectedLayer->location();
    FSelectedLayer->setLocation(QRectF(r.left(), r.top(), w, h));
    AttachRubberBand(FSelectedLayer); // the frame takes the new size
    FHistory->Record(QStringLiteral("Resize %1"));
}
