/*
 * Runs a small HTTP server on the local machine that stands in for the comment service in tests.
 * handleRequest records each request, then either parks it while holding is on or passes it to
 * answer, which takes the scripted Answer for the path or else builds one from the JSON catalogue.
 * The Answer's fields decide how the bytes go out: at once, late, cut short, byte by byte, or not
 * at all. Responses are written to the socket by hand, which is what makes broken ones possible.
 * Call start before hostUrl, since the port is known only then.
 */
#include "support/FakeService.h"

#include <QFile>
#include <QHttpServerRequest>
#include <QJsonArray>
#include <QJsonDocument>
#include <QMap>
#include <QPointer>
#include <QTcpSocket>
#include <QTimer>
#include <QUrlQuery>
#include <algorithm>
#include <utility>

namespace {

QJsonObject failure(int code, const QString& message) {
    return QJsonObject{{QStringLiteral("code"), code}, {QStringLiteral("message"), message}};
}

// Leaves the content type at Answer's default; the status goes into the HTTP head and not into the
// JSON.
FakeService::Answer jsonAnswer(const QJsonObject& object, int status = 200) {
    FakeService::Answer answer;
    answer.status = status;
    answer.body = QJsonDocument(object).toJson(QJsonDocument::Compact);
    return answer;
}

// catalogueAnswer compares these names as text, so "GET" and "POST" must stay spelled this way.
QString methodName(QHttpServerRequest::Method method) {
    switch (method) {
        case QHttpServerRequest::Method::Get:
            return QStringLiteral("GET");
        case QHttpServerRequest::Method::Post:
            return QStringLiteral("POST");
        case QHttpServerRequest::Method::Put:
            return QStringLiteral("PUT");
        case QHttpServerRequest::Method::Delete:
            return QStringLiteral("DELETE");
        case QHttpServerRequest::Method::Head:
            return QStringLiteral("HEAD");
        case QHttpServerRequest::Method::Options:
            return QStringLiteral("OPTIONS");
        case QHttpServerRequest::Method::Patch:
            return QStringLiteral("PATCH");
        default:
            return QStringLiteral("OTHER");
    }
}

QByteArray reasonPhrase(int status) {
    switch (status) {
        case 200:
            return "OK";
        case 400:
            return "Bad Request";
        case 404:
            return "Not Found";
        case 405:
            return "Method Not Allowed";
        case 500:
            return "Internal Server Error";
        case 503:
            return "Service Unavailable";
        // Clients go by the number; the phrase just keeps the status line complete for codes not
        // listed.
        default:
            return "Status";
    }
}

// Compares whole strings. A value that is no array counts as an empty list, but an item that is no
// string reads as "", so an empty text could match; matchAnswer rules that out first.
bool listContains(const QJsonValue& list, const QString& text, Qt::CaseSensitivity cs) {
    const QJsonArray items = list.toArray();
    return std::any_of(items.begin(), items.end(),
                       [&](const QJsonValue& item) { return item.toString().compare(text, cs) == 0; });
}

// Copies just the fields a match shows and leaves out hashes, file names and comments. A field the
// episode lacks, often "shift", is left out rather than sent as null.
QJsonObject matchEntry(const QJsonObject& episode) {
    QJsonObject match;
    for (const char* key :
         {"episodeId", "animeId", "animeTitle", "episodeTitle", "type", "typeDescription", "shift"}) {
        const QString name = QString::fromLatin1(key);
        if (episode.contains(name)) {
            match.insert(name, episode.value(name));
        }
    }
    return match;
}

}  // namespace

// Header names ignore case, as HTTP requires. The first match wins, and a missing header looks the
// same as an empty one.
QByteArray FakeService::Request::header(const QByteArray& name) const {
    for (const auto& [key, value] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0) {
            return value;
        }
    }
    return {};
}

// Names are case-sensitive here, unlike headers; the first of several equal names wins.
QString FakeService::Request::queryValue(const QString& key) const {
    for (const auto& [name, value] : queryItems) {
        if (name == key) {
            return value;
        }
    }
    return {};
}

FakeService::FakeService(QObject* parent) : QAbstractHttpServer(parent) {}

// On failure the catalogue already in place stays as it was. The error pointer may be null.
bool FakeService::loadCatalogue(const QString& path, QString* error) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error) *error = file.errorString();
        return false;
    }
    QJsonParseError parseError{};
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &parseError);
    if (!document.isObject()) {
        if (error) {
            *error = parseError.error != QJsonParseError::NoError ? parseError.errorString()
                                                                  : QStringLiteral("not a JSON object");
        }
        return false;
    }
    setCatalogue(document.object());
    return true;
}

// Answers read the catalogue when they are made, so a held request sees the one in place at its
// release.
void FakeService::setCatalogue(const QJsonObject& catalogue) {
    catalogue_ = catalogue;
}

bool FakeService::start(quint16 port) {
    // Port 0 lets the system pick a free one. listen returns the port in use, or 0 on failure, so
    // port_ also tells whether the start worked.
    port_ = listen(QHostAddress::LocalHost, port);
    return port_ != 0;
}

QString FakeService::hostUrl() const {
    return QStringLiteral("http://127.0.0.1:%1").arg(port_);
}

// The key is the path without its query, whatever the method. The script is not used up by a
// request; it holds until clearScripts.
void FakeService::script(const QString& path, const Answer& answer) {
    scripts_.insert(path, answer);
}

void FakeService::clearScripts() {
    scripts_.clear();
}

// Gives copies in order of arrival, including requests still held or left without an answer.
QList<FakeService::Request> FakeService::requestsFor(const QString& path) const {
    QList<Request> found;
    for (const Request& request : requests_) {
        if (request.path == path) {
            found.append(request);
        }
    }
    return found;
}

// Must agree with the prefix catalogueAnswer parses: episode 1001 gives /api/v2/comment/1001.
QString FakeService::commentPath(qint64 episodeId) {
    return QStringLiteral("/api/v2/comment/%1").arg(episodeId);
}

bool FakeService::handleRequest(const QHttpServerRequest& request, QTcpSocket* socket) {
    Request record;
    record.method = methodName(request.method());
    record.path = request.url().path();
    record.query = request.url().query(QUrl::FullyEncoded);
    // Form-style "+" for a blank (as curl --data-urlencode sends it); a real "+" arrives as %2B.
    QString formQuery = record.query;
    // Done before decoding, while the two kinds of plus still differ: "a+b%2Bc" becomes
    // "a%20b%2Bc" and then "a b+c".
    formQuery.replace(QLatin1Char('+'), QStringLiteral("%20"));
    record.queryItems = QUrlQuery(formQuery).queryItems(QUrl::FullyDecoded);
    record.body = request.body();
    record.headers = request.headers();
    requests_.append(record);
    if (holding_) {
        // The client may hang up while the request is held; QPointer then turns null instead of
        // dangling.
        held_.append({record, QPointer<QTcpSocket>(socket)});
    } else {
        answer(record, socket);
    }
    // Carries the index into the recorded requests, 0 for the first. It comes after the answer was
    // started or the request parked, so a slot finds the record in place.
    emit requestReceived(static_cast<int>(requests_.size() - 1));
    // True tells the base class that the request is taken care of, even when the answer comes
    // later or not at all.
    return true;
}

void FakeService::setHolding(bool holding) {
    holding_ = holding;
    if (holding) {
        return;
    }
    // The list is emptied before the loop, so nothing that happens while answering can change what
    // is being iterated. Requests go out in order of arrival.
    const QList<Held> held = std::exchange(held_, {});
    for (const Held& request : held) {
        if (request.socket) {
            answer(request.request, request.socket);
        }
    }
}

// The branches are tried in order: never beats trickle, trickle beats truncate, and the plain or
// delayed answer comes last. The delay has no effect on the first three.
void FakeService::answer(const Request& record, QTcpSocket* socket) {
    Answer answer = scripts_.contains(record.path) ? scripts_.value(record.path) : catalogueAnswer(record);
    // Works on a copy, so the common delay doesn't pile up in the script: 100 ms scripted plus 50
    // common is 150 ms each time.
    answer.delayMs += answerDelayMs_;
    if (answer.never) {
        // The socket stays open until the client gives up or the service goes.
    } else if (answer.trickleMs > 0) {
        // The head at once, so that the client sees an answer under way; then the body.
        const QByteArray bytes = wireBytes(answer);
        // The first blank line ends the head, even if the body holds one too; 4 is the length of
        // "\r\n\r\n".
        const qsizetype headerEnd = bytes.indexOf("\r\n\r\n") + 4;
        socket->write(bytes.left(headerEnd));
        trickle(socket, bytes.mid(headerEnd), answer.trickleMs);
    } else if (answer.truncate) {
        const QByteArray bytes = wireBytes(answer);
        const qsizetype headerEnd = bytes.indexOf("\r\n\r\n") + 4;
        // The head still promises the full length: for a body of 100 bytes the client is told 100
        // and gets 50.
        socket->write(bytes.left(headerEnd + answer.body.size() / 2));
        socket->flush();
        // Closes after the written bytes have gone out; abort would throw away what is still
        // pending.
        socket->disconnectFromHost();
    } else if (answer.delayMs <= 0 && !answer.closeConnection) {
        write(socket, answer);
    } else {
        // The client may give up first; then the socket is gone and nothing is sent.
        QTimer::singleShot(answer.delayMs, this, [socket = QPointer<QTcpSocket>(socket), answer] {
            if (!socket) {
                return;
            }
            if (answer.closeConnection) {
                // Nothing has been written, so the client sees the connection end without any
                // response.
                socket->abort();
            } else {
                write(socket, answer);
            }
        });
    }
}

// The same 404 that catalogueAnswer gives for an unknown path.
void FakeService::missingHandler(const QHttpServerRequest& request, QTcpSocket* socket) {
    Q_UNUSED(request);
    write(socket, jsonAnswer(failure(404, QStringLiteral("not found")), 404));
}

QByteArray FakeService::wireBytes(const Answer& answer) {
    QByteArray bytes =
        "HTTP/1.1 " + QByteArray::number(answer.status) + ' ' + reasonPhrase(answer.status) + "\r\n";
    if (!answer.contentType.isEmpty()) {
        bytes += "Content-Type: " + answer.contentType + "\r\n";
    }
    // The length counts the whole body, also when the caller sends just part of it. The connection
    // stays open after a normal answer, so the client needs this to know where the body ends.
    bytes += "Content-Length: " + QByteArray::number(answer.body.size()) + "\r\n\r\n";
    bytes += answer.body;
    return bytes;
}

void FakeService::write(QTcpSocket* socket, const Answer& answer) {
    socket->write(wireBytes(answer));
}

void FakeService::trickle(QTcpSocket* socket, const QByteArray& bytes, int intervalMs) {
    // Each trickle has its own timer, owned by the service, so several can run side by side and
    // none outlives it.
    auto* timer = new QTimer(this);
    timer->setInterval(intervalMs);
    connect(timer, &QTimer::timeout, this,
            [timer, socket = QPointer<QTcpSocket>(socket), bytes, sent = qsizetype(0)]() mutable {
                // Three bytes at 200 ms go out at 200, 400 and 600 ms; the tick at 800 ms ends the
                // timer. A lost or closing socket ends it as well. deleteLater, because the timer
                // is still in its own signal.
                if (!socket || socket->state() != QAbstractSocket::ConnectedState || sent >= bytes.size()) {
                    timer->deleteLater();
                    return;
                }
                socket->write(bytes.mid(sent, 1));
                ++sent;
            });
    timer->start();
}

// Kept by hand: a new fault has to be added here too, or tests that loop over this list pass it
// by.
QList<FakeService::Fault> FakeService::allFaults() {
    return {Fault::http500Html, Fault::nonJson,       Fault::jsonArray, Fault::successFalse,
            Fault::errorCode,   Fault::truncatedBody, Fault::trickle,   Fault::noAnswer};
}

// No default case, so the compiler can warn when a fault has no name.
QString FakeService::faultName(Fault fault) {
    switch (fault) {
        case Fault::http500Html:
            return QStringLiteral("http500Html");
        case Fault::nonJson:
            return QStringLiteral("nonJson");
        case Fault::jsonArray:
            return QStringLiteral("jsonArray");
        case Fault::successFalse:
            return QStringLiteral("successFalse");
        case Fault::errorCode:
            return QStringLiteral("errorCode");
        case Fault::truncatedBody:
            return QStringLiteral("truncatedBody");
        case Fault::trickle:
            return QStringLiteral("trickle");
        case Fault::noAnswer:
            return QStringLiteral("noAnswer");
    }
    return {};
}

FakeService::Answer FakeService::faultAnswer(Fault fault) {
    Answer answer;
    switch (fault) {
        case Fault::http500Html:
            answer.status = 500;
            answer.contentType = "text/html";
            answer.body =
                "<html><head><title>500 Internal Server Error</title></head>"
                "<body><h1>Internal Server Error</h1></body></html>";
            break;
        case Fault::nonJson:
            answer.contentType = "text/plain";
            answer.body = "service is warming up";
            break;
        case Fault::jsonArray:
            // Valid JSON with the usual field names, but inside an array, so a client must check
            // the top level before looking for them.
            answer.body = "[{\"animes\": [], \"matches\": [], \"comments\": []}]";
            break;
        case Fault::successFalse:
            // Here the success flag alone reports the failure, as the code is 0; errorCode below
            // is the reverse. The empty lists would otherwise read as "nothing found". The message
            // is pasted in unescaped, so it must hold no quotes or backslashes.
            answer.body = "{\"success\": false, \"errorCode\": 0, \"errorMessage\": \"" +
                          faultMessage().toUtf8() + "\", \"matches\": [], \"comments\": []}";
            break;
        case Fault::errorCode:
            answer.body = "{\"success\": true, \"errorCode\": 9, \"errorMessage\": \"" +
                          faultMessage().toUtf8() + "\", \"matches\": [], \"comments\": []}";
            break;
        case Fault::truncatedBody:
            // Good JSON as a whole; it is the cut in answer() that leaves it unfinished.
            answer.body =
                "{\"count\": 2, \"comments\": [{\"cid\": 1, \"p\": \"1.5,1,16777215,[s]u\", "
                "\"m\": \"first\"}, {\"cid\": 2, \"p\": \"3,1,255,[s]u\", \"m\": \"second\"}]}";
            answer.truncate = true;
            break;
        case Fault::trickle:
            // A minute at this pace: longer than any request's deadline.
            answer.body = "{" + QByteArray(300, ' ') + "\"comments\": [], \"matches\": []}";
            answer.trickleMs = 200;
            break;
        case Fault::noAnswer:
            answer.never = true;
            break;
    }
    return answer;
}

// Finds the path first and checks the method after, so a known path with the wrong method gives
// 405 and an unknown path 404.
FakeService::Answer FakeService::catalogueAnswer(const Request& request) const {
    const QString commentPrefix = QStringLiteral("/api/v2/comment/");
    const bool isGet = request.method == QLatin1String("GET");
    if (request.path == matchPath()) {
        if (request.method != QLatin1String("POST")) {
            return jsonAnswer(failure(405, QStringLiteral("method not allowed")), 405);
        }
        const QJsonDocument body = QJsonDocument::fromJson(request.body);
        // A body that doesn't parse gives a null document, so this catches broken JSON as well as
        // arrays.
        if (!body.isObject()) {
            return jsonAnswer(failure(400, QStringLiteral("the body is not a JSON object")), 400);
        }
        return jsonAnswer(matchAnswer(body.object()));
    }
    if (request.path.startsWith(commentPrefix)) {
        bool ok = false;
        const qint64 episodeId = request.path.mid(commentPrefix.size()).toLongLong(&ok);
        // An empty or non-numeric id counts as an unknown path, and that comes before the method
        // check: a POST to comment/abc gives 404, not 405.
        if (!ok) {
            return jsonAnswer(failure(404, QStringLiteral("not found")), 404);
        }
        if (!isGet) {
            return jsonAnswer(failure(405, QStringLiteral("method not allowed")), 405);
        }
        // An unknown episode is no error: it gets status 200 with a count of 0.
        return jsonAnswer(commentAnswer(episodeId));
    }
    if (request.path == searchPath()) {
        if (!isGet) {
            return jsonAnswer(failure(405, QStringLiteral("method not allowed")), 405);
        }
        return jsonAnswer(searchAnswer(request.queryValue(QStringLiteral("anime"))));
    }
    if (request.path == updatePath()) {
        if (!isGet) {
            return jsonAnswer(failure(405, QStringLiteral("method not allowed")), 405);
        }
        // A catalogue without an "update" entry answers with an empty object.
        return jsonAnswer(catalogue_.value(QStringLiteral("update")).toObject());
    }
    return jsonAnswer(failure(404, QStringLiteral("not found")), 404);
}

QJsonObject FakeService::matchAnswer(const QJsonObject& body) const {
    const QString fileName = body.value(QStringLiteral("fileName")).toString();
    const QString fileHash = body.value(QStringLiteral("fileHash")).toString();
    const QString mode = body.value(QStringLiteral("matchMode")).toString();
    // Any other mode, or none, turns on both searches. "hashOnly" switches off the name search and
    // "fileNameOnly" the hash search.
    const bool byHash = mode != QLatin1String("fileNameOnly");
    const bool byName = mode != QLatin1String("hashOnly");
    const QJsonArray episodes = catalogue_.value(QStringLiteral("episodes")).toArray();

    // The hash goes first and is decisive: the first episode that lists it is returned alone as a
    // sure match. An empty hash must not get this far, as it would match episodes that list "".
    if (byHash && !fileHash.isEmpty()) {
        for (const QJsonValue& value : episodes) {
            const QJsonObject episode = value.toObject();
            if (listContains(episode.value(QStringLiteral("fileHashes")), fileHash, Qt::CaseInsensitive)) {
                return QJsonObject{{QStringLiteral("isMatched"), true},
                                   {QStringLiteral("matches"), QJsonArray{matchEntry(episode)}}};
            }
        }
    }
    QJsonArray matches;
    if (byName && !fileName.isEmpty()) {
        for (const QJsonValue& value : episodes) {
            const QJsonObject episode = value.toObject();
            if (listContains(episode.value(QStringLiteral("fileNames")), fileName, Qt::CaseSensitive)) {
                matches.append(matchEntry(episode));
            }
        }
    }
    // Name hits are candidates, so isMatched stays false even when there is exactly one.
    return QJsonObject{{QStringLiteral("isMatched"), false}, {QStringLiteral("matches"), matches}};
}

QJsonObject FakeService::commentAnswer(qint64 episodeId) const {
    QJsonArray comments;
    for (const QJsonValue& value : catalogue_.value(QStringLiteral("episodes")).toArray()) {
        const QJsonObject episode = value.toObject();
        // toInteger gives 0 for a missing id, so asking for episode 0 would find an episode
        // without one.
        if (episode.value(QStringLiteral("episodeId")).toInteger() == episodeId) {
            comments = episode.value(QStringLiteral("comments")).toArray();
            break;
        }
    }
    return QJsonObject{{QStringLiteral("count"), comments.size()}, {QStringLiteral("comments"), comments}};
}

// Groups the matching episodes by anime. The map sorts by id, so order keeps the catalogue's
// sequence: episodes of animes 7, 3, 7 give 7 with two episodes, then 3 with one.
QJsonObject FakeService::searchAnswer(const QString& keyword) const {
    QList<qint64> order;
    QMap<qint64, QJsonObject> animes;
    for (const QJsonValue& value : catalogue_.value(QStringLiteral("episodes")).toArray()) {
        const QJsonObject episode = value.toObject();
        const QString title = episode.value(QStringLiteral("animeTitle")).toString();
        // Every title contains the empty string, so without the first test a search for nothing
        // would return the whole catalogue.
        if (keyword.isEmpty() || !title.contains(keyword, Qt::CaseInsensitive)) {
            continue;
        }
        const qint64 animeId = episode.value(QStringLiteral("animeId")).toInteger();
        // The title and type shown for an anime come from its first matching episode.
        if (!animes.contains(animeId)) {
            order.append(animeId);
            QJsonObject anime{
                {QStringLiteral("animeId"), animeId},
                {QStringLiteral("animeTitle"), title},
                {QStringLiteral("type"), episode.value(QStringLiteral("type"))},
                {QStringLiteral("typeDescription"), episode.value(QStringLiteral("typeDescription"))},
                {QStringLiteral("episodes"), QJsonArray()}};
            animes.insert(animeId, anime);
        }
        QJsonObject& anime = animes[animeId];
        QJsonArray list = anime.value(QStringLiteral("episodes")).toArray();
        list.append(
            QJsonObject{{QStringLiteral("episodeId"), episode.value(QStringLiteral("episodeId"))},
                        {QStringLiteral("episodeTitle"), episode.value(QStringLiteral("episodeTitle"))}});
        // toArray gave a copy, so the longer list has to be put back; anime is a reference, which
        // updates the map entry itself.
        anime.insert(QStringLiteral("episodes"), list);
    }
    QJsonArray result;
    for (qint64 animeId : order) {
        result.append(animes.value(animeId));
    }
    // The whole result goes out in one answer, so there is no further page to ask for.
    return QJsonObject{{QStringLiteral("hasMore"), false}, {QStringLiteral("animes"), result}};
}
