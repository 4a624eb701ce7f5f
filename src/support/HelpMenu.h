#pragma once
// The Help menu: the maker's home page, a mail to support, the update check and
// the About box.
#include <QObject>

class QAction;
class QMenuBar;
class QWidget;

class HelpMenu : public QObject {
    Q_OBJECT
public:
    // window: the owner of the menu's actions and of the About box.
    explicit HelpMenu(QWidget* window);

    // Adds the menu "Help" (mnuHelp) at the end of the bar.
    void Install(QMenuBar* bar);

    void mnuTamselsHomePageClick();
    void mnuEmailTamselSupportClick();
    void mnuCheckforUpdatesClick();
    void mnuAboutClick();

private:
    QWidget* m_window;
    QAction* mnuTamselsHomePage = nullptr;
    QAction* mnuEmailTamselSupport = nullptr;
    QAction* mnuCheckforUpdates = nullptr;
    QAction* mnuAbout = nullptr;
};
