/*
 * Stores a user's movie collection list sent by the client, and deletes it on request. The
 * encrypted body is split into fields, and its "Data" field is parsed by parseList into items. The
 * owner check ties the body's user code to the session in "sid=" before anything is written.
 * Saving replaces the whole list in one transaction. Rows are numbered by position in the order
 * kept, which is the service's title order unless the client asks to keep its own.
 */
#include "server/Answers.h"
#include "server/ServiceHandlers.h"

#include "online/Encoders.h"
#include "online/Protocol.h"

#include <algorithm>

namespace kestrova {

using namespace Answers;

namespace {

// One list entry: the movie id, the client's title (titled form only), the new flag and a
// three-digit edition number.
struct Item {
    qint64 movie = 0;
    QString title;
    bool isNew = false;
    int edition = 0;
};

bool allDigits(QByteArrayView s) {
    // An empty view counts as not digits, so an empty field is refused.
    return !s.isEmpty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// "{[#start#]" items "[#end#]}": ids only ("42" "1" "003", joined by ","), or with titles ("0000042"
// title "1" "003", joined by "[#,#]"). Nothing when any item is not of its form.
std::optional<QList<Item>> parseList(QByteArrayView data, bool titled) {
    const QByteArrayView start(Protocol::kListStart), end(Protocol::kListEnd);
    // Without both markers the data is refused; with nothing between them the list is valid and
    // empty.
    if (!data.startsWith(start) || !data.endsWith(end))
        return std::nullopt;
    data = data.sliced(start.size(), data.size() - start.size() - end.size());
    QList<Item> items;
    if (data.isEmpty())
        return items;
    const QByteArray separator = titled ? QByteArray(Protocol::kTitledItemSeparator) : QByteArray(",");
    QList<QByteArray> parts;
    qsizetype pos = 0;
    for (;;) {
        const qsizetype next = data.indexOf(separator, pos);
        // Splitting keeps empty pieces, so a doubled or trailing separator yields an empty part
        // that the checks below refuse.
        parts.append(data.sliced(pos, (next < 0 ? data.size() : next) - pos).toByteArray());
        if (next < 0)
            break;
        pos = next + separator.size();
    }
    // The item limit is checked before any item is parsed.
    if (parts.size() > Protocol::kListMaxItems)
        return std::nullopt;
    for (const QByteArray& p : parts) {
        // In the ids-only form everything before the last four characters is the id: "421003"
        // gives head 2, movie 42, flag '1', edition 3. The titled form always has a seven-digit
        // id, e.g. "0000042Alien1003" is movie 42 titled "Alien".
        const qsizetype head = titled ? 7 : p.size() - 4;
        // The size checks come before the slices in the chain, so first(head) and last(4) never
        // reach past the part. The id is at most nine digits.
        if (head < 1 || p.size() < head + 4 || !allDigits(QByteArrayView(p).first(head)) ||
            !allDigits(QByteArrayView(p).last(4)) || (p[p.size() - 4] != '0' && p[p.size() - 4] != '1') ||
            head > 9)
            return std::nullopt;
        Item item;
        item.movie = p.left(head).toLongLong();
        item.isNew = p[p.size() - 4] == '1';
        item.edition = p.right(3).toInt();
        if (titled)
            item.title = Windows1252::decode(QByteArrayView(p).sliced(head, p.size() - head - 4)).trimmed();
        items.append(item);
    }
    return items;
}

} // namespace

void ServiceHandlers::installCollectionListEndpoints(httplib::Server& server) {
    using namespace Protocol;

    // The user named in the body must be the user of the request's live session ("sid=").
    const auto owner = [this](const Request& req, const Online::Fields& fields) -> std::optional<qint64> {
        // Without "sid=" no user owns the request.
        const QByteArray sid = QByteArray::fromStdString(req.get_param_value("sid"));
        if (sid.isEmpty())
            return std::nullopt;
        auto lock = m_store.lock();
        const auto session = m_store.sessionUser(sid);
        const auto user = m_store.userByCode(Online::fieldValue(fields, "User"));
        // The session must belong to the same user the body names, and that account must be
        // activated.
        if (!session || !user || user->id != *session || !user->activated)
            return std::nullopt;
        return user->id;
    };

    server.Post(Path::SaveCollection, [this, owner](const Request& req, Response& res) {
        const auto fields = Online::splitFields(Online::CryptFunc(QByteArrayView(req.body), kCollectionKeys));
        const bool titled = req.get_param_value("title") == "1";
        // The list is parsed before the owner is checked, so malformed data gets 400 even without
        // a valid session.
        const auto items = fields ? parseList(Online::fieldValue(*fields, "Data"), titled) : std::nullopt;
        if (!items)
            return badRequest(res);
        const auto user = owner(req, *fields);
        if (!user) {
            res.status = 403;
            return;
        }
        QList<Item> list = *items;
        auto lock = m_store.lock();
        ServerDb& db = m_store.db();
        if (req.get_param_value("sort") != "1") {
            // Sorted by the service's titles (the user's own title for a movie the service lacks).
            QHash<qint64, QString> titles;
            for (const Item& i : list) {
                const QVariant t =
                    db.scalar(QStringLiteral("SELECT title FROM movies WHERE id = ?"), {i.movie});
                // Titles are keyed by movie, so for a movie listed twice the later item's title is
                // used for both.
                titles.insert(i.movie, t.isNull() ? i.title : t.toString());
            }
            // The stable sort keeps the client's order among titles that compare equal ignoring
            // case.
            std::stable_sort(list.begin(), list.end(), [&](const Item& a, const Item& b) {
                return titles.value(a.movie).compare(titles.value(b.movie), Qt::CaseInsensitive) < 0;
            });
        }
        ServerTransaction t(db);
        // The old list is deleted and the new one inserted in the same transaction, so readers see
        // either list whole.
        db.execute(QStringLiteral("DELETE FROM user_lists WHERE user_id = ?"), {*user});
        int position = 0;
        for (const Item& i : list)
            db.execute(
                QStringLiteral("INSERT INTO user_lists(user_id, position, movie_id, title, is_new, edition) "
                               "VALUES(?, ?, ?, ?, ?, ?)"),
                {*user, position++, i.movie, i.title, i.isNew ? 1 : 0, i.edition});
        t.commit();
        answerText(res, "1");
    });

    server.Post(Path::DeleteCollection, [this, owner](const Request& req, Response& res) {
        const auto fields =
            Online::splitFields(Online::CryptFunc(QByteArrayView(req.body), kDeleteCollectionKeys));
        if (!fields)
            return badRequest(res);
        const auto user = owner(req, *fields);
        if (!user) {
            res.status = 403;
            return;
        }
        auto lock = m_store.lock();
        // Deleting is a single statement and needs no transaction.
        m_store.db().execute(QStringLiteral("DELETE FROM user_lists WHERE user_id = ?"), {*user});
        answerText(res, "1");
    });
}

} // namespace kestrova
