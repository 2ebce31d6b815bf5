/*
 * Gives each model test function its own TestEnvironment and a Database opened on a new copy of
 * the template collection.
 */
#pragma once

#include "store/Database.h"
#include "support/TestEnvironment.h"

#include <memory>

namespace kestrova {

// A fresh collection from the template for each test function.
struct ModelFixture {
    std::unique_ptr<TestEnvironment> env;
    std::unique_ptr<Database> db;

    void open() {
        env = std::make_unique<TestEnvironment>();
        db = std::make_unique<Database>();
        Database::Options o;
        o.exclusive = false;
        o.scratch = true;
        db->open(env->newCollection(QStringLiteral("model.ksv")), o);
    }
    // db is reset before env, so the database is closed before the environment that made its file
    // is torn down.
    void close() {
        db.reset();
        env.reset();
    }
    qint64 count(const QString& sql, const QVariantList& params = {}) {
        return db->scalar(sql, params).toLongLong();
    }
};

} // namespace kestrova
