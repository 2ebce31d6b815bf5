#pragma once

#include <QString>

namespace kestrova {

// Web addresses the windows open. Person and movie pages are built from the digits of an id only, so
// a stored id can never steer the address elsewhere; an id without digits gives an empty address.
namespace WebPages {

QString productSite();
QString makerSite();
QString helpPage();
// The help article on one window ("downloader").
QString helpArticle(const char* topic);
// The service's page on the product site, and IMDb's home page.
QString servicePage();
QString imdbHome();
QString serviceSite();
QString imdbPerson(const QString& imdbID);
QString servicePerson(const QString& zemabID);
// The newsletter's address, for the tip of the day's Subscribe button.
QString newsletterAddress();

// Opens a web page, mail address or file with the desktop's own program, through the prompter; when
// nothing could open it (no browser set up), the user is told so. False when it was not opened.
bool open(const QString& address);
// The message that says so.
void cannotOpen(const QString& address);

} // namespace WebPages

} // namespace kestrova
