#pragma once

#include "online/MovieAnswer.h"
#include "online/SessionCall.h"

#include <QString>
#include <functional>
#include <optional>

namespace kestrova {

// The movie searches of the downloader and the movie record it adds, on the session of
// SessionCall (a re-login and one repeat when the service dropped the session).
namespace MovieSearch {

enum class Kind { Upc, Title, Name, Id };

struct Outcome {
    SessionCall::Result call;
    MovieAnswer::Search answer;
    // For the message box and the status line ("ZEMAb Error: ..."); empty when the answer was read.
    QString error;
};

// The status line while the request runs ("ZEMAb: Searching for title: "x"...").
QString searchingText(Kind kind, const QString& value);
// Sends the search; the value is sent as typed (the id in seven digits).
Outcome search(Kind kind, const QString& value, bool exact, const std::function<bool()>& beforeRelogin = {});
// The status line for a marker answer; empty when the marker does not end the search.
// `titleBox` is what the title box holds (the texts quote it, whatever the kind).
QString markerStatus(Kind kind, const QString& marker, bool exact, const QString& titleBox,
                     const QString& id);
// "ZEMAb: n movies found", with the note on the limit at 25.
QString countText(int n);

struct Record {
    SessionCall::Result call;
    MovieAnswer::Record record;
    QString error;
};
// The movie record of a hit; `id` must be 1 to 7 digits.
Record fetchRecord(const QString& id, const std::function<bool()>& beforeRelogin = {});

// The service's version of the movie last downloaded; held in memory only, for the comparison
// before sending data.
struct LastOnline {
    static std::optional<ImportedMovie> movie;
};

} // namespace MovieSearch

} // namespace kestrova
