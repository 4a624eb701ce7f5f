#pragma once
// While the view paints its layers on screen at a scale other than 1, the painters'
// coordinates (picture pixels, shifted by whole pixels) are mapped to the screen
// buffer by this transform. Painters that open a QPainter on the buffer set it on
// their painter; at scale 1, and in the merge, it is the identity.
#include <QTransform>

const QTransform& LayerPaintTransform();

// Sets the transform for one paint of the layers and restores the previous one.
class ScopedLayerPaintTransform {
public:
    explicit ScopedLayerPaintTransform(const QTransform& transform);
    ~ScopedLayerPaintTransform();
    ScopedLayerPaintTransform(const ScopedLayerPaintTransform&) = delete;
    ScopedLayerPaintTransform& operator=(const ScopedLayerPaintTransform&) = delete;

private:
    QTransform m_previous;
};
