#pragma once
// Long work shows itself in the status area: what runs, a progress bar, the busy
// cursor; while a picture loads, the controls that edit it are held (disabled) and
// the status says that they wait for the whole picture.
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

class QLabel;
class QProgressBar;
class QWidget;

class WorkStatus : public QObject {
    Q_OBJECT
public:
    // statusPanel: a widget with a box layout; held: what waits while a picture loads.
    WorkStatus(QWidget* statusPanel, QList<QWidget*> held, QObject* parent);
    ~WorkStatus() override;

    void Started(const QString& what, bool save);
    void Progress(int permille);
    void Ended();

private:
    QLabel* lblWork = nullptr;
    QProgressBar* pbWork = nullptr;
    QList<QPointer<QWidget>> m_held;
    QList<QPointer<QWidget>> m_disabled; // held by us now, given back at the end
    bool m_cursorSet = false;
};
