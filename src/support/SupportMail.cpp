/*
 * Builds the support mail as a mailto URL and hands it, or the maker's home page, to the desktop
 * through OpenUrl.
 */
#include "support/SupportMail.h"

#include "platform/LumacetError.h"
#include "platform/OpenUrl.h"
#include "support/UpdateCheck.h"

const QString SupportMailbox = QStringLiteral("support@tamsel.example");

QUrl SupportMailUrl(const QString& appVersion)
{
    const QString rule(50, u'-');
    // The body is a line of 50 hyphens, the version line and another rule, each ended by CR LF.
    const QString body = rule + QStringLiteral("\r\nTamsel's Lumacet Version ") + appVersion + QStringLiteral("\r\n") +
                         rule + QStringLiteral("\r\n");
    // Built whole for every mail, so nothing of an earlier one is carried over.
    const QByteArray encoded = QByteArrayLiteral("mailto:") + QUrl::toPercentEncoding(SupportMailbox, "@") +
                               QByteArrayLiteral("?subject=") + QUrl::toPercentEncoding(QStringLiteral("Re: Lumacet")) +
                               QByteArrayLiteral("&body=") + QUrl::toPercentEncoding(body);
    // Every part is percent-encoded, with only "@" of the address left literal, so strict parsing
    // accepts the whole string.
    return QUrl::fromEncoded(encoded, QUrl::StrictMode);
}

void SendSupportMail(const QString& appVersion)
{
    if (!OpenUrl(SupportMailUrl(appVersion)))
        throw LumacetError(QStringLiteral("There is no mail program set up on this machine"));
}

void OpenHomePage()
{
    OpenUrl(MakerPage(QStringLiteral("/")));
}
