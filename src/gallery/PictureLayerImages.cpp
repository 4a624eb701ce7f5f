#include "gallery/PictureLayerImages.h"

#include "gallery/PictureLoader.h"

void PictureLayerImages::renew(BitmapLayer& layer, const TImageBitmap& object)
{
    const auto it = m_keys.find(&layer);
    if (it != m_keys.end() && it->second.picture == object.FPicture.cacheKey()
        && it->second.transparent == object.FTransparentColor && it->second.shown == layer.bitmap().cacheKey())
        return;
    layer.bitmap() = PictureLayerImage(object.FPicture, object.FTransparentColor);
    m_keys[&layer] = Key{object.FPicture.cacheKey(), object.FTransparentColor, layer.bitmap().cacheKey()};
    if (layer.collection())
        forgetGoneLayers(*layer.collection());
}

void PictureLayerImages::forgetGoneLayers(const LayerCollection& layers)
{
    if (m_keys.size() <= size_t(layers.count()) + 8)
        return;
    for (auto it = m_keys.begin(); it != m_keys.end();)
        it = layers.indexOf(it->first) < 0 ? m_keys.erase(it) : std::next(it);
}
