#pragma once
// The View menu and the scale of the picture view: zoom in and out by steps, actual
// size, fit to window (kept while the window is resized, until another scale is
// picked), Ctrl+wheel around the mouse, and the scale shown in a label.
#include <QObject>
#include <QPointF>
#include <QPointer>
#include <QSize>

#include <optional>

class LayeredView;
class QAction;
class QLabel;
class QMenuBar;
class QScrollArea;
class QWidget;
class Registry;

class ViewZoom : public QObject {
    Q_OBJECT
public:
    ViewZoom(LayeredView* view, QScrollArea* scrollBox, QObject* parent);

    // Puts the View menu into the bar before the menu named before (or at the end), and
    // the scale label into statusPanel's layout, at its start.
    void Install(QMenuBar* bar, const char* before, QWidget* statusPanel);

    void ZoomIn();
    void ZoomOut();
    void ActualSize();
    void FitToWindow();
    // Shows the picture at scale, keeping the picture point under viewportPoint (a
    // point of the scroll box's viewport) where it is. Ends fitting.
    void ZoomAround(double scale, QPointF viewportPoint);

    bool Fitting() const { return m_fitting; }
    // The scale a picture of this size will be shown at once it is the view's picture.
    double ScaleFor(QSize picture) const;
    // The scale label while such a picture is on its way (a large photo's quick look
    // shows it at that scale); ShowScale goes back to the view's.
    void ShowComingScale(QSize picture);
    void ShowScale();
    // The user's last choice between Fit to Window and Actual Size; at start it picks
    // the first scale. With no choice yet (the first start), the first picture shown
    // picks: Fit to Window when it is larger than the view, else actual size.
    bool FitChosen() const { return m_fitChosen; }
    void SetFitChosen(std::optional<bool> fit);

    // The stored choice under the window's key (value "FitToWindow"), written back at
    // close: none when it is missing; a wrongly typed value means actual size.
    static std::optional<bool> ReadFitChoice(Registry& registry);
    void WriteFitChoice(Registry& registry) const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Refit();
    void FirstPictureChooses();
    QPointF ViewportCentre() const;

    QPointer<LayeredView> m_view;
    QPointer<QScrollArea> m_scroll;
    QLabel* m_label = nullptr;
    QAction* m_fitAction = nullptr;
    bool m_fitting = false;
    bool m_fitChosen = false;
    bool m_pictureChooses = false; // no choice yet: the first picture shown makes it
};
