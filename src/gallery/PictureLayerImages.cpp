/*
 * Gives each bitmap layer its picture object's image and remembers, per layer, the picture key,
 * transparent colour and shown bitmap, so renew returns at once when none has changed. imageFor
 * reuses an image already made for the same picture and colour, or builds one, and
 * forgetGoneLayers drops keys of layers the collection no longer holds.
 */
#include "gallery/PictureLayerImages.h"

#include "gallery/PictureLoader.h"

#include <algorithm>

void PictureLayerImages::renew(BitmapLayer& layer, const TImageBitmap& object)
{
    const auto it = m_keys.find(&layer);
    if (it != m_keys.end() && it->second.picture == object.FPicture.cacheKey()
        && it->second.transparent == object.FTransparentColor && it->second.shown == layer.bitmap().cacheKey())
        return;
    layer.bitmap() = imageFor(object);
    // The key records the bitmap just assigned, so a later renew sees it as unchanged.
    m_keys[&layer] = Key{object.FPicture.cacheKey(), object.FTransparentColor, layer.bitmap().cacheKey()};
    if (layer.collection())
        forgetGoneLayers(*layer.collection());
}

QImage PictureLayerImages::imageFor(const TImageBitmap& object)
{
    const qint64 picture = object.FPicture.cacheKey();
    for (const Made& m : m_made)
        if (m.picture == picture && m.transparent == object.FTransparentColor)
            return m.image;
    // Images only this list still holds are shown by no layer any more.
    std::erase_if(m_made, [](const Made& m) { return m.image.isDetached(); });
    m_made.push_back(Made{picture, object.FTransparentColor, PictureLayerImage(object.FPicture, object.FTransparentColor)});
    return m_made.back().image;
}

void PictureLayerImages::forgetGoneLayers(const LayerCollection& layers)
{
    // Keys are pruned only once they exceed the layer count by more than 8, for example at 29 keys
    // with 20 layers, so a renew usually skips this scan.
    if (m_keys.size() <= size_t(layers.count()) + 8)
        return;
    for (auto it = m_keys.begin(); it != m_keys.end();)
        it = layers.indexOf(it->first) < 0 ? m_keys.erase(it) : std::next(it);
}
