#pragma once

#include "server/Answers.h"

namespace kestrova {

class ServerDb;

// A movie's lists as the movie answers carry them. The download and the send-data answers hold the
// same values under element names of their own, so the names are the caller's.
namespace MovieLists {

void writeUpcs(Answers::Xml& x, ServerDb& db, qint64 movie, const char* nameTag);
void writeGenres(Answers::Xml& x, ServerDb& db, qint64 movie, const char* idTag, const char* nameTag);
void writeCredits(Answers::Xml& x, ServerDb& db, qint64 movie, const char* nameIdTag, const char* nameTag);
void writeCast(Answers::Xml& x, ServerDb& db, qint64 movie, const char* nameTag, const char* idTag);

} // namespace MovieLists

} // namespace kestrova
