#pragma once
// Help > Check for Updates: fetches the version file from the maker's web server,
// compares it with the running version and tells the user, offering the product page.
#include "app/Common.h"

#include <QByteArray>
#include <QString>
#include <QUrl>

class QAction;

// The maker's web server: one constant that LUMACET_UPDATE_URL overrides.
QUrl MakerWebServer();
// A page of the maker's web server, by its path ("/Lumacet.htm").
QUrl MakerPage(const QString& path);

class UpdateCheck {
public:
    explicit UpdateCheck(const TVersionNumbers& running = AppVersionNumbers);

    // The whole check, with its messages. The trigger is disabled while it waits
    // for the server, and no second check starts meanwhile.
    void Run(QAction* trigger = nullptr);

    static bool IsRunning();
    // Tests shorten the time-out.
    static void SetTimeoutMs(int ms);
    static int TimeoutMs();

private:
    TVersionNumbers m_running;
};

// The local copy of the version file: created anew, so that nothing placed at that
// name beforehand (a link, another user's file) can redirect or receive the write;
// removed when the object goes, whatever happened.
class LocalCopy {
public:
    explicit LocalCopy(QString path);
    ~LocalCopy();
    LocalCopy(const LocalCopy&) = delete;
    LocalCopy& operator=(const LocalCopy&) = delete;

    // False when the file could not be created or written.
    bool Write(const QByteArray& data);
    // Reads back what was written, through the file itself.
    QByteArray Read() const;

private:
    QString m_path;
    int m_fd = -1;
};
