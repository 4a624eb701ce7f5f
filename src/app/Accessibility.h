#pragma once
// What the window's buttons say to a screen reader and in their tool tips, and the
// order in which the keyboard walks the controls: one table each (Accessibility.cpp).

class QWidget;

// Gives every button that shows a glyph rather than words (and the few that need
// more than their caption) its tool tip and a spoken name that says what it makes.
void DescribeButtons(QWidget* window);

// The keyboard's order through the window's controls: the properties panel first as
// built, then the left panel top to bottom, the gallery and the bottom buttons.
void ApplyTabOrder(QWidget* window);
