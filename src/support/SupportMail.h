#pragma once
// Help > Email Tamsel Support and Tamsel's Home Page.
#include <QString>
#include <QUrl>

extern const QString SupportMailbox;

// The support mail as a mailto: URL: one recipient, subject "Re: Lumacet" and the
// three-line body naming the version, CR LF and all, percent-encoded.
QUrl SupportMailUrl(const QString& appVersion);

// Hands the support mail to the desktop's mail program; throws LumacetError when
// no mail program can take it.
void SendSupportMail(const QString& appVersion);

// Opens the maker's home page; a failure is not reported.
void OpenHomePage();
