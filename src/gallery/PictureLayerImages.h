#pragma once
// Keeps each picture object's layer showing its object's image, and builds that
// image again only when the object's picture or transparent colour has changed:
// the renewal runs on every paint, and a large picture must not be keyed anew each time.
// Objects showing the same picture with the same transparent colour share one image.
#include "objects/ImageClasses.h"
#include "platform/LayeredView.h"

#include <unordered_map>
#include <vector>

class PictureLayerImages {
public:
    // Gives the layer the object's image unless it shows it already. Sets the
    // bitmap without asking for a repaint: the caller paints, or is painting.
    void renew(BitmapLayer& layer, const TImageBitmap& object);

private:
    struct Key {
        qint64 picture;
        TColor transparent;
        qint64 shown; // the layer bitmap we gave, so a new layer at a reused address differs
    };
    struct Made {
        qint64 picture;
        TColor transparent;
        QImage image;
    };
    QImage imageFor(const TImageBitmap& object);
    void forgetGoneLayers(const LayerCollection& layers);
    std::unordered_map<const BitmapLayer*, Key> m_keys;
    std::vector<Made> m_made;
};
