#pragma once
// The picture gallery: thumbnails of 100 x 100 pixels with gaps of 4, as many columns
// as fit, scrolling vertically, one thumbnail selected at a time, the file name as
// hint. A double-click, or a drag onto the picture, places the selected picture.
#include <QListView>
#include <QMimeData>
#include <QPointer>

#include <functional>

class GalleryModel;

// The data of a drag that starts in the gallery. Only a drag that carries this
// object came from the gallery: a drop from elsewhere has none.
class GalleryDragData : public QMimeData {
    Q_OBJECT
public:
    explicit GalleryDragData(QObject* source) : m_source(source) {}
    QObject* source() const { return m_source; }

private:
    QPointer<QObject> m_source;
};

// The gallery a drop came from, or none.
QObject* GallerySourceOf(const QMimeData* data);

class GalleryView : public QListView {
    Q_OBJECT
public:
    static constexpr int Gap = 4;
    // Selection colour 0x00CEA27D as the VCL stores it (blue, green, red).
    static constexpr unsigned SelectionColor = 0x00CEA27D;

    explicit GalleryView(QWidget* parent = nullptr);

    GalleryModel* galleryModel() const { return m_model; }
    // Empties the gallery, lists the folder, selects the first thumbnail.
    void fill(const QString& folder);
    // The selected thumbnail's file, or an empty string.
    QString selectedPath() const;

    // Starts a drag of the selected thumbnail and returns when it ends, dropped or not.
    void startGalleryDrag();
    bool dragging() const { return m_dragging; }

    void setOnDoubleClick(std::function<void()> handler) { m_onDoubleClick = std::move(handler); }
    // Mouse moves over the gallery, with the buttons held.
    void setOnMouseMove(std::function<void(Qt::MouseButtons)> handler) { m_onMouseMove = std::move(handler); }
    void setOnEndDrag(std::function<void()> handler) { m_onEndDrag = std::move(handler); }
    void endDragState();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    GalleryModel* m_model;
    bool m_dragging = false;
    bool m_pressedOnThumbnail = false;
    QPoint m_pressAt;
    std::function<void()> m_onDoubleClick;
    std::function<void(Qt::MouseButtons)> m_onMouseMove;
    std::function<void()> m_onEndDrag;
};
