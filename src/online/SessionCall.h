#pragma once

#include "online/OnlineTransport.h"
#include "online/ServiceRequest.h"

#include <QString>
#include <functional>

namespace kestrova {

// Requests that need a live session ("sid=" first in the query). With no session open it logs in
// first; when the answer says the session is gone, it logs in again and sends the same request once
// more. Every such request goes through here, so the re-login rule lives in one place.
namespace SessionCall {

using Reply = OnlineTransport::Reply;

// Adds the values that follow "sid" to the request.
using Values = std::function<void(ServiceRequest&)>;
// True when an answer says the session is gone.
using GonePredicate = std::function<bool(const Reply&)>;

// The service's usual sign: the first "//Movie" element's "ID" is "##noconnection##".
bool movieMarkerGone(const Reply& reply);
// A text answer that is "##noconnection##".
bool textMarkerGone(const Reply& reply);

struct Options {
    OnlineTransport::Kind kind = OnlineTransport::Kind::Xml;
    OnlineTransport::Timeouts timeouts = OnlineTransport::defaults();
    bool allowGuest = false;
    // The repeat after a re-login goes to this path when set (the UPC search has its own).
    const char* retryPath = nullptr;
    GonePredicate gone = movieMarkerGone;
    // Called before a re-login (e.g. to show "You've been logged out. Reconnecting..."); returning
    // false stops (the dialog is closing).
    std::function<bool()> beforeRelogin;
};

struct Result {
    bool ok = false; // an answer arrived and it is not "session gone"
    Reply reply;     // the last answer received
    QString error;   // why not, for the user
    bool incorrectLogin = false;
    bool upgradeNeeded = false;
    int logins = 0; // logins this call made (0, 1 or 2)
};

Result get(const char* path, const Values& values, const Options& options = {});
Result post(const char* path, const Values& values, const QByteArray& body, const Options& options = {});

// The message for a login that failed, as the user should read it.
QString loginFailedMessage(const Result& result);

} // namespace SessionCall

} // namespace kestrova
