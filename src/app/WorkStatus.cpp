/*
 * Adds a label and a progress bar to a status panel and drives them with Started, Progress and
 * Ended, together with an application override cursor. For a load, Started also disables the held
 * widgets. Started first calls Ended, so only one override cursor is pushed at a time, and widgets
 * from earlier work are re-enabled before new ones are taken. Only widgets that were enabled are
 * disabled and remembered, so Ended re-enables just those. QPointer makes widgets deleted in the
 * meantime skipped.
 */
#include "app/WorkStatus.h"

#include <QApplication>
#include <QBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QWidget>

WorkStatus::WorkStatus(QWidget* statusPanel, QList<QWidget*> held, QObject* parent) : QObject(parent)
{
    for (QWidget* w : held)
        m_held << w;
    lblWork = new QLabel(statusPanel);
    lblWork->setObjectName(QStringLiteral("lblWork"));
    pbWork = new QProgressBar(statusPanel);
    pbWork->setObjectName(QStringLiteral("pbWork"));
    // Progress is counted in thousandths: 500 shows the bar half full.
    pbWork->setRange(0, 1000);
    pbWork->setTextVisible(false);
    pbWork->setFixedWidth(160);
    if (auto* box = qobject_cast<QBoxLayout*>(statusPanel->layout())) {
        // Label and bar go right after the panel's first item; a panel without a box layout leaves
        // them unplaced.
        box->insertWidget(1, lblWork);
        box->insertWidget(2, pbWork);
    }
    lblWork->hide();
    pbWork->hide();
}

WorkStatus::~WorkStatus()
{
    // Work never ended still has its override cursor pushed, and it is popped here.
    if (m_cursorSet)
        QApplication::restoreOverrideCursor();
}

void WorkStatus::Started(const QString& what, bool save)
{
    Ended(); // one piece of work at a time
    // A load leaves the window usable (scrolling, Cancel, closing); a save holds
    // every input back, so its cursor says wait.
    QApplication::setOverrideCursor(save ? Qt::WaitCursor : Qt::BusyCursor);
    m_cursorSet = true;
    if (save) {
        lblWork->setText(what + QStringLiteral("…"));
    } else {
        lblWork->setText(what + QStringLiteral("… editing waits for the whole picture"));
        // A held widget that is already disabled is left alone and not remembered, so Ended does
        // not turn it on.
        for (const QPointer<QWidget>& w : m_held)
            if (w && w->isEnabled()) {
                w->setEnabled(false);
                m_disabled << w;
            }
    }
    pbWork->setValue(0);
    lblWork->show();
    pbWork->show();
}

void WorkStatus::Progress(int permille) { pbWork->setValue(permille); }

void WorkStatus::Ended()
{
    for (const QPointer<QWidget>& w : m_disabled)
        if (w)
            w->setEnabled(true);
    m_disabled.clear();
    if (m_cursorSet) {
        QApplication::restoreOverrideCursor();
        m_cursorSet = false;
    }
    lblWork->hide();
    pbWork->hide();
}
