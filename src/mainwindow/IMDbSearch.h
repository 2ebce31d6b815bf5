#pragma once

#include <QString>
#include <QStringList>
#include <QUrl>

namespace kestrova {

// The searches of the IMDb browsing page. A search IMDb answers to a plain address is opened as that
// address; the ones IMDb wants posted from a form get a small page that submits itself, with every
// value HTML-escaped.
namespace IMDbSearch {

enum class Kind { Title = 1, Name, Character, Word, OnThisDay, Recent };
inline constexpr int kKinds = 6;

struct Request {
    Kind kind = Kind::Title;
    QString text;       // the "Search for" box (kinds 1 to 4)
    QString choice;     // the kind's combo: restriction, occupation, gender, topic or country
    QString day, month; // "On this day in history"
};

// The row text of each kind in the list, and the entries of its combos.
QString caption(Kind kind);
QStringList choices(Kind kind);
QStringList days();
QStringList months();

bool isForm(Kind kind);
// The address a plain search opens (kinds 1, 5, 6).
QUrl address(const Request& request);
// The self-submitting page of a form search (kinds 2, 3, 4), UTF-8.
QByteArray formPage(const Request& request);

// A movie's page on IMDb; empty unless the id (after an optional "tt") is all digits.
QString titlePage(const QString& imdbId);
QString site();

} // namespace IMDbSearch

} // namespace kestrova
