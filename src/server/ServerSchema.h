#pragma once

namespace kestrova {

// The data file's schema as the server's first version made it. It never changes: a new data
// folder gets it and then every migration step, as an old folder gets the steps it lacks.
inline constexpr const char* kFirstSchema = R"SQL(
CREATE TABLE meta(key TEXT PRIMARY KEY, value TEXT NOT NULL);
CREATE TABLE users(
    id INTEGER PRIMARY KEY,
    login TEXT NOT NULL UNIQUE COLLATE NOCASE,
    pwhash TEXT NOT NULL,
    name TEXT NOT NULL DEFAULT '',
    email TEXT NOT NULL DEFAULT '',
    uid TEXT NOT NULL DEFAULT '',
    activated INTEGER NOT NULL DEFAULT 0,
    supporter INTEGER NOT NULL DEFAULT 0,
    created INTEGER NOT NULL);
CREATE INDEX users_email ON users(email COLLATE NOCASE);
CREATE INDEX users_uid ON users(uid);
-- Sessions by a hash of their id: a copy of the data file opens no session.
CREATE TABLE sessions(sid_hash TEXT PRIMARY KEY, user_id INTEGER NOT NULL, expires INTEGER NOT NULL);
CREATE TABLE people(id INTEGER PRIMARY KEY, name TEXT NOT NULL, name_fold TEXT NOT NULL, imdb TEXT NOT NULL DEFAULT '');
CREATE INDEX people_name ON people(name COLLATE NOCASE);
CREATE TABLE movies(
    id INTEGER PRIMARY KEY,
    title TEXT NOT NULL,
    title_fold TEXT NOT NULL,
    year TEXT NOT NULL DEFAULT '',
    runtime TEXT NOT NULL DEFAULT '',
    tagline TEXT NOT NULL DEFAULT '',
    imdb TEXT NOT NULL DEFAULT '',
    director TEXT NOT NULL DEFAULT '',
    genre TEXT NOT NULL DEFAULT '',
    collections INTEGER NOT NULL DEFAULT 1);
CREATE INDEX movies_title ON movies(title_fold);
-- Every title and alternative title, folded, for searches by any part of three letters or more.
CREATE VIRTUAL TABLE title_index USING fts5(text, movie_id UNINDEXED, tokenize='trigram');
CREATE TABLE movie_upcs(movie_id INTEGER NOT NULL, upc TEXT NOT NULL);
CREATE INDEX movie_upcs_upc ON movie_upcs(upc);
CREATE INDEX movie_upcs_movie ON movie_upcs(movie_id);
CREATE TABLE movie_akas(movie_id INTEGER NOT NULL, name TEXT NOT NULL, name_fold TEXT NOT NULL);
CREATE INDEX movie_akas_movie ON movie_akas(movie_id);
CREATE INDEX movie_akas_name ON movie_akas(name_fold);
CREATE TABLE movie_credits(movie_id INTEGER NOT NULL, person_id INTEGER NOT NULL, type_id INTEGER NOT NULL,
    type_name TEXT NOT NULL DEFAULT '');
CREATE INDEX movie_credits_movie ON movie_credits(movie_id);
CREATE INDEX movie_credits_person ON movie_credits(person_id);
CREATE TABLE movie_cast(movie_id INTEGER NOT NULL, person_id INTEGER NOT NULL, role TEXT NOT NULL DEFAULT '',
    position INTEGER NOT NULL);
CREATE INDEX movie_cast_movie ON movie_cast(movie_id);
CREATE INDEX movie_cast_person ON movie_cast(person_id);
CREATE TABLE movie_genres(movie_id INTEGER NOT NULL, genre_id INTEGER NOT NULL, name TEXT NOT NULL);
CREATE INDEX movie_genres_movie ON movie_genres(movie_id);
CREATE TABLE backups(user_id INTEGER PRIMARY KEY, parts INTEGER NOT NULL, size INTEGER NOT NULL);
-- Parts of the stored backup (pending = 0) and of one being uploaded (pending = 1).
CREATE TABLE backup_parts(user_id INTEGER NOT NULL, part INTEGER NOT NULL, pending INTEGER NOT NULL, data BLOB NOT NULL,
    PRIMARY KEY(user_id, pending, part));
-- The movie list a user published, in the order to show it.
CREATE TABLE user_lists(user_id INTEGER NOT NULL, position INTEGER NOT NULL, movie_id INTEGER NOT NULL,
    title TEXT NOT NULL DEFAULT '', is_new INTEGER NOT NULL, edition INTEGER NOT NULL, PRIMARY KEY(user_id, position));
CREATE TABLE images(id INTEGER PRIMARY KEY, movie_id INTEGER NOT NULL, position INTEGER NOT NULL,
    user_id INTEGER NOT NULL, full BLOB NOT NULL, mini1 BLOB, mini2 BLOB, UNIQUE(movie_id, position));
)SQL";

} // namespace kestrova
