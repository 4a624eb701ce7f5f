#pragma once
#include <QIcon>

// The program's icon, drawn from its vector source at the usual sizes; the window,
// the About box and the desktop entry show the same picture.
QIcon LumacetIcon();
