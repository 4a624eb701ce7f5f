#pragma once
// Where a grid's lines and heading labels go, as plain numbers. The layer rectangle
// is taken in single precision, like the row height and column width; every
// position is rounded to the nearest pixel, halves to even.
#include <QPoint>
#include <QRectF>
#include <QSize>
#include <QString>

#include <functional>
#include <vector>

struct GridLabel {
    QPoint at; // top-left corner of the label's text
    QString text;
};

struct GridLayout {
    float rowHeight = 0, columnWidth = 0;
    int left = 0, top = 0, right = 0, bottom = 0; // the rounded layer rectangle
    std::vector<int> rowLines;    // y of each horizontal line drawn, top to bottom
    std::vector<int> columnLines; // x of each vertical line drawn, left to right
    bool headings = false;
    QPoint headingOrigin;
    std::vector<GridLabel> rowLabels, columnLabels;
};

constexpr int MaxGridDimensions = 9; // "9 x 9", the largest grid offered

// n rows and columns (above MaxGridDimensions counts as that); heading styles 0 none, 1 letters, anything else numbers.
// A grid with column headings has no top border, one with row headings no left
// border; with both, each label sequence starts again in the second cell.
GridLayout LayoutGrid(const QRectF& rect, int n, int rowHeadingStyle, int columnHeadingStyle);

// Half the smallest size in points (from 2 up) at which measureM(size), the extent
// of "M", is wider than columnWidth or higher than rowHeight; at least 1.
int GridHeadingFontSize(float columnWidth, float rowHeight, const std::function<QSize(int points)>& measureM);
