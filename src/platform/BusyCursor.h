#pragma once
// The busy cursor for as long as it lives, over work long enough that the user
// would otherwise take the window for frozen.
#include <QApplication>

class BusyCursor {
public:
    explicit BusyCursor(bool shown = true) : m_shown(shown)
    {
        if (m_shown)
            QApplication::setOverrideCursor(Qt::WaitCursor);
    }
    ~BusyCursor()
    {
        if (m_shown)
            QApplication::restoreOverrideCursor();
    }
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;

private:
    bool m_shown;
};
