#include "platform/LayerPaint.h"

namespace {
// Per thread: a merge may one day run beside the screen.
thread_local QTransform current;
} // namespace

const QTransform& LayerPaintTransform() { return current; }

ScopedLayerPaintTransform::ScopedLayerPaintTransform(const QTransform& transform) : m_previous(current)
{
    current = transform;
}

ScopedLayerPaintTransform::~ScopedLayerPaintTransform() { current = m_previous; }
