#pragma once
// Before the view paints, the rows of the picture in sight are derived: a
// scroll may expose rows the background pass has not reached yet.
#include <QObject>

class LayeredView;

namespace adjust {

class PartialDerive;

class DeriveOnPaint : public QObject {
public:
    // Watches view's paint events; view owns the filter.
    DeriveOnPaint(LayeredView* view, PartialDerive& derive);
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    LayeredView* m_view;
    PartialDerive& m_derive;
};

} // namespace adjust
