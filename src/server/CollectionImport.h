#pragma once

#include "server/ServerStore.h"

namespace kestrova {

// Seeds the online movie data from a collection file: titles, years, UPCs, credits, cast, genres.
// A movie that carries an online id replaces the server's movie of that id; the others are added.
// All or nothing. Returns the number of movies taken.
int importCollection(ServerStore& store, const QString& collectionFile);

} // namespace kestrova
