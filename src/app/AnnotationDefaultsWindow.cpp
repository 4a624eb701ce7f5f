// The main window's side of the annotation defaults: which object or control
// each stored value comes from and goes to.
#include "app/AnnotationDefaults.h"
#include "app/Lumacet_Main.h"

#include "platform/ColorBox.h"
#include "platform/Registry.h"

#include <QComboBox>
#include "platform/FontComboBox.h"
#include <QSpinBox>
#include <QToolButton>

AnnotationDefaultObjects TfrmLumacet_Main::DefaultObjects()
{
    return {*FArrowDefaults, *FBoxDefaults, *FCircleDefaults, *FLineDefaults,
            *FTextDefaults,  *FGridDefaults, *FBitmapDefaults, FSaveText};
}

void TfrmLumacet_Main::LoadAnnotationDefaults(Registry& registry, QStringList& problems)
{
    AnnotationDefaultObjects objects = DefaultObjects();
    AnnotationDefaultValues values = ValuesOfDefaults(objects);
    ReadAnnotationDefaults(registry, values, problems);
    ApplyValuesToDefaults(values, objects);
    // Written by the program, not the user: the sizing timer must not start.
    FlagHold guard(tmrImageObjectSizingTag);
    spinImageObjectWidth->setValue(FBitmapDefaults->FDimW);
    spinImageObjectHeight->setValue(FBitmapDefaults->FDimH);
}

void TfrmLumacet_Main::StoreAnnotationDefaults(Registry& registry)
{
    // Sizes, the text style, the save option and what the panel cannot hold come
    // from the defaults objects; the rest is what the panel shows now.
    AnnotationDefaultValues v = ValuesOfDefaults(DefaultObjects());
    v.arrowFillColor = qint32(ColorBox_ArrowFill->selected());
    v.arrowEdgeColor = qint32(ColorBox_ArrowEdge->selected());
    v.arrowWidth = Combo_ArrowWidth->currentIndex() + 1;
    v.arrowDirection = Combo_ArrowDirection->currentIndex();
    v.arrowHeadSize = cmbArrowHeadSize->currentIndex();

    v.boxFillColor = qint32(ColorBox_BoxFill->selected());
    v.boxEdgeColor = qint32(ColorBox_BoxEdge->selected());
    v.boxWidth = SpBtn_OpenBox->property("Tag").toInt(); // the last open width, not the list
    v.circleFillColor = qint32(ColorBox_CircleFill->selected());
    v.circleEdgeColor = qint32(ColorBox_CircleEdge->selected());
    v.circleWidth = SpBtn_OpenCircle->property("Tag").toInt();

    v.textColor = qint32(clrTextColor->selected());
    v.textBkColor = qint32(clrTextBkColor->selected());
    v.textOutlineColor = qint32(clrTextOutlineColor->selected());
    // A font that is not installed here keeps its stored name for a machine that has it.
    if (JvFontCombo->currentIndex() >= 0)
        v.textFont = JvFontCombo->currentText();
    bool ok = false;
    const int size = Combo_FontSize->currentText().toInt(&ok);
    if (ok)
        v.textSize = size;

    v.lineFillColor = qint32(ColorBox_LineFill->selected());
    v.lineEdgeColor = qint32(ColorBox_LineEdge->selected());
    v.lineWidth = Combo_LineWidth->currentIndex() + 1;
    v.lineDirection = Combo_LineDirection->currentIndex();

    v.gridDimensions = cmbGridDimensions->currentIndex() + 2;
    v.gridLineColor = qint32(clrGridLineColor->selected());
    v.gridLineWidth = cmbGridLineWidth->currentIndex() + 1;
    v.gridHeadingStyleRows = cmbRowHeadings->currentIndex();
    v.gridHeadingStyleColumns = cmbColumnHeadings->currentIndex();
    v.gridHeadingColor = qint32(clrGridHeadingColor->selected());

    WriteAnnotationDefaults(registry, v);
}
