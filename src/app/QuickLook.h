#pragma once
// The quick look at a large photo: what to decode of it before the whole picture
// is there, and a widget over the view that shows it until then.
#include "platform/PictureIO.h"

#include <QImage>
#include <QRect>
#include <QSize>
#include <QWidget>

#include <functional>

namespace quicklook {

// The size of a picture stored at stored once it is turned upright for this EXIF
// orientation (5 to 8 swap the sides).
QSize UprightSize(int orientation, QSize stored);
// The stored pixels that become upright after TurnUpright: the inverse of its turn.
QRect StoredRect(int orientation, QSize stored, const QRect& upright);
// Where stored pixels stand once TurnUpright has turned the picture.
QRect UprightRect(int orientation, QSize stored, const QRect& storedPart);
// The screen pixels a picture of size takes at scale, rounded up.
QSize ScaledSize(QSize size, double scale);
// Screen pixels beyond the view that a look at a part covers too.
constexpr int ViewSlack = 64;
// What a view of viewSize showing the upright picture at scale from its top-left
// corner needs: the reduction that still covers it, and only the part in sight when
// that is not the whole picture.
PictureIO::PreviewPlan Plan(QSize stored, int orientation, double scale, QSize viewSize);

} // namespace quicklook

// Shows a quick look over the view's viewport, where the picture will stand at the
// scale the view opens it at, until the whole picture replaces it. It takes no input.
class QuickLookView : public QWidget {
    Q_OBJECT
public:
    // scaleFor: the scale the view will show a picture of that size at.
    QuickLookView(QWidget* viewport, std::function<double(QSize)> scaleFor);

    // look: the upright quick look, showing part of a picture of pictureSize (upright pixels).
    void ShowLook(const QImage& look, const QRect& part, QSize pictureSize);
    void EndLook();
    // Paints so far that showed a look: the first is when the user first sees the picture.
    int paintsShown() const { return m_paintsShown; }

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::function<double(QSize)> m_scaleFor;
    QImage m_look;
    QRect m_part;
    QSize m_pictureSize;
    QImage m_scaled; // m_look at the size it was last painted, made once per size
    int m_paintsShown = 0;
};
