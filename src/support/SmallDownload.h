#pragma once
// One blocking HTTP GET of a small file, with the limits that keep a hostile or
// broken server from holding the editor or filling its memory.
#include <QByteArray>
#include <QUrl>

struct DownloadLimits {
    int timeoutMs = 15000;        // for the whole transfer, redirects included
    qint64 maxBytes = 64 * 1024;  // a longer body is refused while it arrives
    int maxRedirects = 5;
};

// GETs url and returns true with the body when the server answered with a success
// status within the limits. Redirects are followed only to HTTPS on the same host.
// The GUI thread keeps painting meanwhile; user input waits until the transfer ends.
bool DownloadSmallFile(const QUrl& url, const QByteArray& userAgent, const DownloadLimits& limits, QByteArray& body);

// True when a redirect from `from` to `to` may be followed.
bool IsAllowedRedirect(const QUrl& from, const QUrl& to);
