#pragma once

#include <QAbstractHttpServer>
#include <QByteArray>
#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QPair>
#include <QPointer>
#include <QString>
#include <QTcpSocket>

// A small danmaku service on 127.0.0.1 for tests and demos. It answers match, comment,
// search and update requests from a catalogue, records every request, and can be told to
// answer a path with a given status and body, late, or by dropping the connection.
//
// Catalogue (JSON):
// {
//   "episodes": [{
//     "episodeId": 1001, "animeId": 10, "animeTitle": "…", "episodeTitle": "…",
//     "type": "tvseries", "typeDescription": "TV动画", "shift": 0,
//     "fileHashes": ["<md5 of the first 16 MiB>"], "fileNames": ["episode01.mkv"],
//     "comments": [{"cid": 1, "p": "12.5,1,16777215,[source]user", "m": "text"}]
//   }],
//   "update": {"version": "2", "shortVersion": "0.2", "url": "…", "desc": "…"}
// }
//
// Matching: a file hash listed by an episode gives that one episode with isMatched true
// (hashOnly and hashAndFileName); otherwise every episode that lists the file name, with
// isMatched false (fileNameOnly and hashAndFileName). Search: every anime whose title
// contains the keyword, ignoring case.
class FakeService : public QAbstractHttpServer {
    Q_OBJECT

public:
    struct Request {
        QString method;                             // "GET", "POST"…
        QString path;                               // decoded, e.g. "/api/v2/comment/1001"
        QString query;                              // as sent, percent-encoded, without "?"
        QList<QPair<QString, QString>> queryItems;  // decoded ("+" read as a blank)
        QByteArray body;
        QList<QPair<QByteArray, QByteArray>> headers;

        // The value of a header, by case-insensitive name; empty when absent.
        QByteArray header(const QByteArray& name) const;
        QString queryValue(const QString& key) const;
    };

    struct Answer {
        int status = 200;
        QByteArray body;
        QByteArray contentType = QByteArrayLiteral("application/json");
        int delayMs = 0;               // answer this much later
        bool closeConnection = false;  // drop the connection instead of answering
        bool never = false;            // keep the connection open and never answer
        int trickleMs = 0;             // send the head, then the body one byte every trickleMs
        bool truncate = false;         // announce the whole body, send half of it, then close
    };

    // The ways a misbehaving service answers, for fault tests of the client and the player.
    enum class Fault {
        http500Html,    // HTTP 500 with an HTML error page
        nonJson,        // HTTP 200 with a body that is not JSON
        jsonArray,      // HTTP 200 with a JSON array
        successFalse,   // an object with "success": false and an "errorMessage"
        errorCode,      // an object with a non-zero "errorCode" and an "errorMessage"
        truncatedBody,  // a JSON object cut off half-way, the connection then closed
        trickle,        // a valid object, its body one byte every 200 ms (a minute in all)
        noAnswer,       // the connection accepted, never answered
    };
    static QList<Fault> allFaults();
    static QString faultName(Fault fault);
    // The answer that shows the fault; the error texts it carries are faultMessage().
    static Answer faultAnswer(Fault fault);
    static QString faultMessage() { return QStringLiteral("服务暂时不可用"); }

    explicit FakeService(QObject* parent = nullptr);

    // Replaces the catalogue; false (with the reason in *error) for a file that is not one.
    bool loadCatalogue(const QString& path, QString* error = nullptr);
    void setCatalogue(const QJsonObject& catalogue);
    QJsonObject catalogue() const { return catalogue_; }

    // Listens on 127.0.0.1 (port 0: chosen by the system); false when that fails.
    bool start(quint16 port = 0);
    quint16 port() const { return port_; }
    // "http://127.0.0.1:PORT", a value for the host preference.
    QString hostUrl() const;

    // Every later request for this decoded path gets this answer instead of the catalogue's.
    void script(const QString& path, const Answer& answer);
    void clearScripts();
    // Every answer, scripted or from the catalogue, comes this much later (a slow service).
    void setAnswerDelay(int milliseconds) { answerDelayMs_ = milliseconds; }
    // While holding, requests are recorded and left unanswered; ending the hold answers them
    // (as they would have been), so that a test decides when a slow service answers.
    void setHolding(bool holding);
    qsizetype heldCount() const { return held_.size(); }

    // Copies: keep what you take from them by value, a reference would outlive the copy.
    QList<Request> requests() const { return requests_; }
    QList<Request> requestsFor(const QString& path) const;
    void clearRequests() { requests_.clear(); }

    // The paths the service answers.
    static QString matchPath() { return QStringLiteral("/api/v2/match"); }
    static QString commentPath(qint64 episodeId);
    static QString searchPath() { return QStringLiteral("/api/v2/search/episodes"); }
    static QString updatePath() { return QStringLiteral("/api/v1/update/linux"); }

signals:
    void requestReceived(int index);

protected:
    bool handleRequest(const QHttpServerRequest& request, QTcpSocket* socket) override;
    void missingHandler(const QHttpServerRequest& request, QTcpSocket* socket) override;

private:
    struct Held {
        Request request;
        QPointer<QTcpSocket> socket;
    };
    void answer(const Request& request, QTcpSocket* socket);
    Answer catalogueAnswer(const Request& request) const;
    QJsonObject matchAnswer(const QJsonObject& body) const;
    QJsonObject commentAnswer(qint64 episodeId) const;
    QJsonObject searchAnswer(const QString& keyword) const;
    static QByteArray wireBytes(const Answer& answer);
    static void write(QTcpSocket* socket, const Answer& answer);
    void trickle(QTcpSocket* socket, const QByteArray& bytes, int intervalMs);

    QJsonObject catalogue_;
    QHash<QString, Answer> scripts_;
    QList<Request> requests_;
    quint16 port_ = 0;
    int answerDelayMs_ = 0;
    bool holding_ = false;
    QList<Held> held_;
};
