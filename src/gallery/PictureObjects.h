#pragma once
// Picture objects: the gallery of small pictures, a picture object made from the
// chosen thumbnail (double-click or drag onto the picture), its painter, and the
// size fields of the properties panel, which resize the selected picture object
// half a second after the user stops typing.
#include "gallery/GalleryPictures.h"
#include "gallery/PictureLayerImages.h"
#include "platform/LayeredView.h"

#include <QObject>

#include <functional>

class EditHistory;
class GalleryView;
class ObjectDefaults;
class ObjectEditor;
class PropertiesPanel;
class QTimer;
class QWidget;

class PictureObjects : public QObject {
    Q_OBJECT
public:
    PictureObjects(LayeredView* view, ObjectEditor& objects, PropertiesPanel& properties, ObjectDefaults& defaults,
                   EditHistory& history, QObject* parent);

    // The panel with its caption and the thumbnail list.
    QWidget* BuildGalleryPanel();
    void FillGallery();
    // The size fields show the size the next picture object takes.
    void ShowDefaultSize();
    // Runs write, which changes the size fields, as the program's change: no typed size becomes pending.
    void ProgramWrites(const std::function<void()>& write);
    void StopSizing(); // a typed size still pending is dropped

    // A new picture object of picture, as the gallery places one (reduced to the
    // edited picture's size when larger), selected and in sight; one step to undo.
    // Nothing with no picture open.
    void PlacePicture(const QImage& picture);

    void ImageEnMView1DblClick();
    void ImageEnMView1MouseMove(Qt::MouseButtons buttons);
    void ImageEnMView1EndDrag();
    bool Image321DragOver(QObject* source); // true: the drag is accepted
    void Image321DragDrop(QObject* source);
    void PaintPictureLayer(Layer& layer, QImage& buffer, const QRectF& location);
    void spinImageObjectWidthChange();
    void spinImageObjectHeightChange();
    void tmrImageObjectSizingTimer();

private:
    LayeredView* Image321;
    ObjectEditor& m_objects;
    PropertiesPanel& m_properties;
    ObjectDefaults& m_defaults;
    EditHistory& m_history;
    GalleryPictures FGalleryPictures;
    PictureLayerImages FPictureLayerImages;
    GalleryView* ImageEnMView1 = nullptr;
    QTimer* tmrImageObjectSizing = nullptr;
    int tmrImageObjectSizingTag = 0; // 1 while the program writes the size fields
};
