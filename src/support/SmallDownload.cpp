#include "support/SmallDownload.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

#include <memory>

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
    QNetworkRequest request(url);
    request.setRawHeader("Accept", "text/html, */*");
    request.setHeader(QNetworkRequest::UserAgentHeader, userAgent);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::UserVerifiedRedirectPolicy);
    request.setMaximumRedirectsAllowed(limits.maxRedirects);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);

    std::unique_ptr<QNetworkReply> reply(manager.get(request));
    // Qt reads no further from the socket while this much is unread, so a long
    // body never piles up in memory before it is refused.
    reply->setReadBufferSize(limits.maxBytes + 1);
    bool refused = false;
    QNetworkReply* r = reply.get();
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
    QObject::connect(r, &QNetworkReply::redirected, r, [&](const QUrl& to) {
        if (IsAllowedRedirect(r->url(), r->url().resolved(to)))
            Q_EMIT r->redirectAllowed();
        else
            refuse();
    });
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
    deadline.start(limits.timeoutMs);
    if (!r->isFinished())
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    deadline.stop();
    take();

    const int status = r->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const bool ok = !refused && r->error() == QNetworkReply::NoError && status >= 200 && status < 300;
    if (!ok)
        body.clear();
    return ok;
}
