#include "app/Accessibility.h"

#include <QAbstractButton>
#include <QWidget>

namespace {
struct ButtonDescription {
    const char* objectName;
    const char* hint;           // the tool tip
    const char* accessibleName; // what the button makes or does, in words
};

// Hints are the program's own texts; the names say in words what the glyph shows.
constexpr ButtonDescription Descriptions[] = {
    {"SpBtn_ArrowUR", "Arrow Up Right", "New arrow, up and right"},
    {"SpBtn_ArrowUL", "Arrow Up Left", "New arrow, up and left"},
    {"SpBtn_ArrowDL", "Arrow Down Left", "New arrow, down and left"},
    {"SpBtn_ArrowDR", "Arrow Down Right", "New arrow, down and right"},
    {"SpBtn_LineHorz", "Horizontal Line", "New horizontal line"},
    {"SpBtn_LineVert", "Vertical Line", "New vertical line"},
    {"SpBtn_LineUp", "Line Up", "New line, rising to the right"},
    {"SpBtn_LineDown", "Line Down", "New line, falling to the right"},
    {"SpBtn_OpenBox", "Open Rectangle", "New open rectangle"},
    {"SpBtn_ClosedBox", "Closed Rectangle", "New filled rectangle"},
    {"SpBtn_OpenCircle", "Open Circle", "New open ellipse"},
    {"SpBtn_ClosedCircle", "Closed Circle", "New filled ellipse"},
    {"SpBtn_Text", "Text", "New text label"},
    {"SpBtn_Grid", "Grid", "New grid table"},
    {"SpBtn_PixelateRegion", "Pixelated Region", "New region that pixelates what lies beneath it"},
    {"SpBtn_BlurRegion", "Blurred Region", "New region that blurs what lies beneath it"},
    {"Btn_MoveToFront", "Move the selected object on top of all other objects", "Bring the selected object to the front"},
    {"Btn_MoveToBack", "Move the selected object behind all other objects", "Send the selected object to the back"},
    {"btnRotateLeft", "Rotate Image Left", "Rotate the picture a quarter turn left"},
    {"btnRotateRight", "Rotate Image Right", "Rotate the picture a quarter turn right"},
    {"btnBrightnessDown", "Less brightness", "Brightness down by 5"},
    {"btnBrightnessUp", "More brightness", "Brightness up by 5"},
    {"btnContrastDown", "Less contrast", "Contrast down by 5"},
    {"btnContrastUp", "More contrast", "Contrast up by 5"},
    {"btnSaturationDown", "Less saturation", "Saturation down by 5"},
    {"btnSaturationUp", "More saturation", "Saturation up by 5"},
};

constexpr const char* Order[] = {
    "SpBtn_ArrowUR", "SpBtn_ArrowUL", "SpBtn_ArrowDL", "SpBtn_ArrowDR",
    "SpBtn_LineHorz", "SpBtn_LineVert", "SpBtn_LineUp", "SpBtn_LineDown",
    "SpBtn_OpenBox", "SpBtn_ClosedBox", "SpBtn_OpenCircle", "SpBtn_ClosedCircle",
    "SpBtn_Text", "SpBtn_Grid", "SpBtn_PixelateRegion", "SpBtn_BlurRegion", "Btn_MoveToFront", "Btn_MoveToBack",
    "btnRotateLeft", "btnRotateRight",
    "btnBrightnessDown", "tbBrightness", "btnBrightnessUp",
    "btnContrastDown", "tbContrast", "btnContrastUp",
    "btnSaturationDown", "tbSaturation", "btnSaturationUp",
    "Btn_DeleteObject", "ImageEnMView1", "btnApply", "btnOK", "btnCancel",
};
} // namespace

void DescribeButtons(QWidget* window)
{
    for (const ButtonDescription& d : Descriptions) {
        if (auto* button = window->findChild<QAbstractButton*>(QLatin1String(d.objectName))) {
            button->setToolTip(QString::fromUtf8(d.hint));
            button->setAccessibleName(QString::fromUtf8(d.accessibleName));
        }
    }
}

void ApplyTabOrder(QWidget* window)
{
    QWidget* previous = nullptr;
    for (const char* name : Order) {
        QWidget* widget = window->findChild<QWidget*>(QLatin1String(name));
        if (!widget)
            continue;
        // Glyph buttons take the keyboard too, so every command is in reach without a mouse.
        if (widget->focusPolicy() == Qt::NoFocus)
            widget->setFocusPolicy(Qt::TabFocus);
        if (previous)
            QWidget::setTabOrder(previous, widget);
        previous = widget;
    }
}
