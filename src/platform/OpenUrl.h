#pragma once
#include <QUrl>

#include <functional>

// Hands a URL (web page, mailto:) to the desktop's default handler and returns its
// verdict: false when no handler could take the URL. Tests replace the handler to
// record the URLs.
bool OpenUrl(const QUrl& url);

using UrlOpener = std::function<bool(const QUrl& url)>;
// An empty opener restores the desktop's.
void SetUrlOpener(UrlOpener opener);
