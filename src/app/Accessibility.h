#pragma once
// What the window's buttons say to a screen reader and in their tool tips, and the
// order in which the keyboard walks the controls.
#include <span>

class QWidget;

struct ButtonDescription {
    const char* objectName;
    const char* hint;           // the tool tip
    const char* accessibleName; // what the button makes or does, for screen readers
};

// Every button that shows a glyph rather than words, and the few that need more than
// their caption.
std::span<const ButtonDescription> ButtonDescriptions();
// Gives each described button of window its tool tip and accessible name.
void DescribeButtons(QWidget* window);

// The keyboard's order through the window's controls, by object name: the
// properties panel comes first as built, then the left panel top to bottom, the
// gallery and the bottom buttons.
std::span<const char* const> TabOrder();
void ApplyTabOrder(QWidget* window);
