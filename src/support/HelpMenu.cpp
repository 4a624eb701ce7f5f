/*
 * Puts the Help menu on a window's menu bar and connects its four actions to handlers that call
 * the support functions. The update check receives its own action so that the action can be
 * disabled while the check runs.
 */
#include "support/HelpMenu.h"

#include "app/Common.h"
#include "app/Guarded.h"
#include "support/About_Lumacet.h"
#include "support/SupportMail.h"
#include "support/UpdateCheck.h"

#include <QAction>
#include <QMenuBar>
#include <QWidget>

HelpMenu::HelpMenu(QWidget* window) : QObject(window), m_window(window) {}

void HelpMenu::Install(QMenuBar* bar)
{
    QMenu* help = bar->addMenu(QStringLiteral("Help"));
    help->setObjectName(QStringLiteral("mnuHelp"));
    // Adds one named action with its caption and connects it to a member handler, which runs
    // inside guarded. The action is reparented to the window, so it belongs to the window and not
    // to the menu.
    auto action = [&](const char* name, const QString& caption, void (HelpMenu::*handler)()) {
        QAction* a = help->addAction(caption);
        a->setObjectName(QLatin1String(name));
        a->setParent(m_window);
        connect(a, &QAction::triggered, this, [this, handler] { guarded([&] { (this->*handler)(); }); });
        return a;
    };
    mnuTamselsHomePage = action("mnuTamselsHomePage", QStringLiteral("Tamsel's Home Page"), &HelpMenu::mnuTamselsHomePageClick);
    mnuEmailTamselSupport =
        action("mnuEmailTamselSupport", QStringLiteral("Email Tamsel Support..."), &HelpMenu::mnuEmailTamselSupportClick);
    mnuCheckforUpdates = action("mnuCheckforUpdates", QStringLiteral("Check for Updates"), &HelpMenu::mnuCheckforUpdatesClick);
    help->addSeparator();
    mnuAbout = action("mnuAbout", QStringLiteral("About"), &HelpMenu::mnuAboutClick);
}

void HelpMenu::mnuTamselsHomePageClick() { OpenHomePage(); }

void HelpMenu::mnuEmailTamselSupportClick() { SendSupportMail(AppVersion); }

void HelpMenu::mnuCheckforUpdatesClick() { UpdateCheck().Run(mnuCheckforUpdates); }

void HelpMenu::mnuAboutClick() { ShowAboutBox(m_window); }
