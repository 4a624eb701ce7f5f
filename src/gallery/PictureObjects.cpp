// Picture objects: the gallery panel and its handlers, the creation of a picture
// object from the selected thumbnail, its painter, and the size fields' handlers
// with their half-second timer.
#include "gallery/PictureObjects.h"

#include "app/Guarded.h"
#include "app/NamedControls.h"
#include "app/ObjectDefaults.h"
#include "objects/ObjectEditor.h"
#include "objects/PropertiesPanel.h"

#include "gallery/GalleryFiles.h"
#include "gallery/GalleryView.h"
#include "gallery/PictureLoader.h"
#include "history/EditHistory.h"
#include "platform/MessageBox.h"
#include "render/Rounding.h"

#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QBoxLayout>
#include <QLabel>
#include <QTimer>

namespace {

constexpr int SizingDelayMs = 500;

// Hands the drag events of the picture view to the gallery's handlers.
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

PictureObjects::PictureObjects(LayeredView* view, ObjectEditor& objects, PropertiesPanel& properties,
                               ObjectDefaults& defaults, EditHistory& history, QObject* parent)
    : QObject(parent), Image321(view), m_objects(objects), m_properties(properties), m_defaults(defaults),
      m_history(history)
{
    tmrImageObjectSizing = new QTimer(this);
    tmrImageObjectSizing->setObjectName(QStringLiteral("tmrImageObjectSizing"));
    tmrImageObjectSizing->setInterval(SizingDelayMs);
    connect(tmrImageObjectSizing, &QTimer::timeout, this, [this] { guarded([&] { tmrImageObjectSizingTimer(); }); });
    // Every change of the text counts, also one that leaves no number in it.
    connect(&m_properties, &PropertiesPanel::imageObjectSizeEdited, this, [this] { spinImageObjectWidthChange(); });
    m_objects.SetPicturePainter([this](Layer& l, QImage& b, const QRectF& r) { PaintPictureLayer(l, b, r); });
}

QWidget* PictureObjects::BuildGalleryPanel()
{
    auto* pnlObjects = named(new QWidget, "pnlObjects");
    pnlObjects->setMinimumWidth(2);
    auto* v = new QVBoxLayout(pnlObjects);
    v->setContentsMargins(2, 2, 2, 2);
    auto* label = named(new QLabel(QStringLiteral("Image Objects"), pnlObjects), "lblImageObjects");
    label->setAlignment(Qt::AlignCenter);
    QFont f = label->font();
    f.setUnderline(true);
    label->setFont(f);
    v->addWidget(label);
    ImageEnMView1 = named(new GalleryView(pnlObjects), "ImageEnMView1");
    v->addWidget(ImageEnMView1, 1);

    ImageEnMView1->setOnDoubleClick([this] { guarded([&] { ImageEnMView1DblClick(); }); });
    ImageEnMView1->setOnMouseMove([this](Qt::MouseButtons buttons) { ImageEnMView1MouseMove(buttons); });
    ImageEnMView1->setOnEndDrag([this] { ImageEnMView1EndDrag(); });
    Image321->setAcceptDrops(true);
    Image321->installEventFilter(new DropFilter(
        Image321, [this](QObject* source) { return Image321DragOver(source); },
        [this](QObject* source) { guarded([&] { Image321DragDrop(source); }); }));
    return pnlObjects;
}

void PictureObjects::ShowDefaultSize()
{
    ProgramWrites([&] { m_properties.ShowImageObjectSize(m_defaults.bitmap().FDimW, m_defaults.bitmap().FDimH); });
}

void PictureObjects::ProgramWrites(const std::function<void()>& write)
{
    FlagHold hold(tmrImageObjectSizingTag);
    write();
}

void PictureObjects::StopSizing() { tmrImageObjectSizing->stop(); }

void PictureObjects::FillGallery()
{
    ImageEnMView1->fill(GalleryFolder());
}

void PictureObjects::ImageEnMView1DblClick()
{
    const QString path = ImageEnMView1->selectedPath();
    // With no picture open there is nothing to place an object on, as for the creation buttons.
    if (path.isEmpty() || !m_objects.editingEnabled())
        return;
    // A file that cannot be read stops here, before anything is created; the error
    // names the file.
    // A picture larger than the edited one is reduced to its size: more could never be seen.
    const GalleryPictures::Picture picture = FGalleryPictures.load(path, Image321->bitmap().size());
    PlacePicture(picture.image);
    if (picture.damaged) // as for the opened picture: what is placed is not what the file should hold
        msg::show(msg::Type::Warning, PictureIO::damagedMessage(QFileInfo(path).fileName()), msg::Ok);
}

void PictureObjects::PlacePicture(const QImage& picture)
{
    if (!m_objects.editingEnabled())
        return;
    const QImage fitted = ReducedToFit(picture, Image321->bitmap().size());
    auto object = std::make_unique<TImageBitmap>(&fitted, clWhite, m_defaults.bitmap().FDimW, m_defaults.bitmap().FDimH);
    BitmapLayer* layer = m_objects.NewPictureLayer(object->FDimW, object->FDimH);
    m_objects.AddNewObject(std::move(object), layer);
    // Gives the layer its image and the size fields and remembered size the new size.
    QImage none;
    PaintPictureLayer(*layer, none, layer->location());
}

void PictureObjects::ImageEnMView1MouseMove(Qt::MouseButtons buttons)
{
    if (buttons & Qt::LeftButton)
        ImageEnMView1->startGalleryDrag();
}

void PictureObjects::ImageEnMView1EndDrag()
{
    ImageEnMView1->endDragState();
}

bool PictureObjects::Image321DragOver(QObject* source)
{
    return source != nullptr && source == ImageEnMView1;
}

void PictureObjects::Image321DragDrop(QObject* source)
{
    // Where it is dropped plays no part: the picture is placed as a double-click places it.
    if (Image321DragOver(source) && !ImageEnMView1->selectedPath().isEmpty())
        ImageEnMView1DblClick();
}

void PictureObjects::PaintPictureLayer(Layer& layer, QImage&, const QRectF&)
{
    if (layer.type() != Layer::Type::Bitmap)
        return;
    TImageObject* object = m_objects.ObjectOfLayer(&layer);
    if (!object || object->FKind != okBitmap)
        return;
    if (&layer == m_objects.selectedLayer()) {
        const QRectF r = layer.location();
        const int w = nearestCoordinate(r.width()), h = nearestCoordinate(r.height());
        const bool resized = w != m_defaults.bitmap().FDimW || h != m_defaults.bitmap().FDimH;
        // A size of nothing is never remembered: the next picture object would take the
        // default size instead of this one.
        if (w > 0 && h > 0) {
            m_defaults.bitmap().FDimW = w;
            m_defaults.bitmap().FDimH = h;
        }
        // Any repaint of the view paints this layer: the fields are written when the
        // object has a new size, or when they show another size and the user is not
        // typing one, so that a repaint never overwrites a size being typed.
        const bool fieldsDiffer = m_properties.ImageObjectSizeFields() != QSize(w, h);
        if (resized || (fieldsDiffer && !tmrImageObjectSizing->isActive())) {
            // The fields follow the object; their change handlers must not start the timer.
            ProgramWrites([&] {
                m_properties.ShowImageObjectSize(w, h);
                // The spin box writes its edit field quietly; the change still counts,
                // and a change by the program ends a pending period.
                spinImageObjectWidthChange();
                spinImageObjectHeightChange();
            });
        }
    }
    FPictureLayerImages.renew(static_cast<BitmapLayer&>(layer), static_cast<const TImageBitmap&>(*object));
}

void PictureObjects::spinImageObjectWidthChange()
{
    // Each change by the user restarts the period; a change by the program ends it.
    tmrImageObjectSizing->stop();
    if (tmrImageObjectSizingTag == 0)
        tmrImageObjectSizing->start();
}

void PictureObjects::spinImageObjectHeightChange()
{
    spinImageObjectWidthChange();
}

void PictureObjects::tmrImageObjectSizingTimer()
{
    tmrImageObjectSizing->stop();
    TImageObject* object = m_objects.SelectedObject();
    Layer* selected = m_objects.selectedLayer();
    if (!selected || !object || object->FKind != okBitmap)
        return;
    const QSize typed = m_properties.ImageObjectSizeFields();
    const int w = typed.width(), h = typed.height();
    if (w <= 0 || h <= 0)
        return;
    m_defaults.bitmap().FDimH = object->FDimH = h;
    m_defaults.bitmap().FDimW = object->FDimW = w;
    const QRectF r = selected->location();
    selected->setLocation(QRectF(r.left(), r.top(), w, h));
    m_objects.AttachRubberBand(selected); // the frame takes the new size
    m_history.Record(QStringLiteral("Resize %1"));
}
