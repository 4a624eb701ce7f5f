/*
 * Fetches one small file over HTTP by blocking on a local event loop. DownloadSmallFile repeats
 * GetOnce, which sends a single GET with automatic redirects turned off. After each answer it
 * decides whether the redirect may be followed. One deadline covers every hop, and each GET gets
 * only the time that is left. The body size is checked against Content-Length and again as the
 * bytes arrive.
 */
#include "support/SmallDownload.h"

#include <QDeadlineTimer>
#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

#include <memory>

namespace {

enum class Outcome { Done, Redirect, Failed };

// One GET, without following redirects; location receives a redirect's target.
Outcome GetOnce(QNetworkAccessManager& manager, const QUrl& url, const QByteArray& userAgent,
                const DownloadLimits& limits, qint64 remainingMs, QByteArray& body, QUrl& location)
{
    QNetworkRequest request(url);
    request.setRawHeader("Accept", "text/html, */*");
    request.setHeader(QNetworkRequest::UserAgentHeader, userAgent);
    // Redirects are ours to judge before anything is sent to their target.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);

    const std::unique_ptr<QNetworkReply> reply(manager.get(request));
    QNetworkReply* r = reply.get();
    // Qt reads no further from the socket while this much is unread, so a long
    // body never piles up in memory before it is refused.
    r->setReadBufferSize(limits.maxBytes + 1);
    bool refused = false;
    // refuse aborts the reply, and abort still emits finished, which ends the loop. The flag turns
    // that ending into Failed instead of judging it by status.
    auto refuse = [&] {
        refused = true;
        r->abort();
    };
    auto take = [&] {
        if (refused)
            return;
        body += r->readAll();
        if (body.size() > limits.maxBytes)
            refuse();
    };
    // A declared length over the limit is refused before any body is read. When the header is
    // missing or cannot be parsed, the check is left to take.
    QObject::connect(r, &QNetworkReply::metaDataChanged, r, [&] {
        bool known = false;
        const qint64 length = r->header(QNetworkRequest::ContentLengthHeader).toLongLong(&known);
        if (known && length > limits.maxBytes)
            refuse();
    });
    QObject::connect(r, &QNetworkReply::readyRead, r, take);

    QEventLoop loop;
    QObject::connect(r, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    QTimer deadline;
    deadline.setSingleShot(true);
    QObject::connect(&deadline, &QTimer::timeout, r, refuse);
    // Time already spent can leave remainingMs at zero; the 1 ms floor still starts the timer,
    // which then fires almost at once.
    deadline.start(int(qMax<qint64>(1, remainingMs)));
    // A reply that has already finished will not emit finished again, so the loop is not entered
    // in that case.
    if (!r->isFinished())
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    deadline.stop();
    // This also takes bytes that arrived after the last readyRead, so the final bytes are counted
    // against the limit too.
    take();
    if (refused)
        return Outcome::Failed;

    const int status = r->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (status >= 300 && status < 400) {
        location = r->attribute(QNetworkRequest::RedirectionTargetAttribute).toUrl();
        if (location.isEmpty())
            return Outcome::Failed;
        // A relative Location such as "next.txt" is resolved against the URL just requested.
        location = url.resolved(location);
        return Outcome::Redirect;
    }
    return r->error() == QNetworkReply::NoError && status >= 200 && status < 300 ? Outcome::Done : Outcome::Failed;
}

} // namespace

bool IsAllowedRedirect(const QUrl& from, const QUrl& to)
{
    return to.isValid() && to.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0 &&
           to.host().compare(from.host(), Qt::CaseInsensitive) == 0 && to.userInfo().isEmpty();
}

bool DownloadSmallFile(const QUrl& url, const QByteArray& userAgent, const DownloadLimits& limits, QByteArray& body)
{
    body.clear();
    QNetworkAccessManager manager;
    manager.setProxy(QNetworkProxy::NoProxy);
    const QDeadlineTimer deadline(limits.timeoutMs);
    QUrl current = url;
    for (int redirects = 0;; ++redirects) {
        QUrl location;
        const Outcome outcome = GetOnce(manager, current, userAgent, limits, deadline.remainingTime(), body, location);
        if (outcome == Outcome::Done)
            return true;
        body.clear();
        // redirects counts the hops already followed, so with maxRedirects 5 the sixth redirect
        // answer ends the download.
        if (outcome == Outcome::Failed || redirects >= limits.maxRedirects || !IsAllowedRedirect(current, location) ||
            deadline.hasExpired())
            return false;
        current = location;
    }
}
