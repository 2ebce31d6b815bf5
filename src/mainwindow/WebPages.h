#pragma once

#include <QString>

// Web addresses the windows open. Person and movie pages are built from the digits of an id only, so
// a stored id can never steer the address elsewhere; an id without digits gives an empty address.
namespace WebPages {

QString productSite();
QString helpPage();
QString serviceSite();
QString imdbPerson(const QString& imdbID);
QString servicePerson(const QString& zemabID);
// The newsletter's address, for the tip of the day's Subscribe button.
QString newsletterAddress();

} // namespace WebPages
