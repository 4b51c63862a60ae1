/*
 * Asks the danmaku service over HTTP for matches, comments, search results and updates, and
 * answers through callbacks. The typed requests go through perform, which parses and decodes what
 * send brings back; a danmaku file at an address uses send directly. Matching needs the file's
 * hash first, from the hash cache or from a worker, and a sole certain match can lead straight on
 * to its comments. Comment answers and address files are looked up in the cache before any
 * request. Callbacks hold the manager by plain pointer, so it has to outlive the requests it
 * started.
 */
#include "network/NetworkManager.h"

#include <QCoreApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QStringList>
#include <QTimer>
#include <QUrl>
#include <cstdio>

#include "files/File.h"
#include "files/FileHasher.h"
#include "files/FileManagerProtocol.h"
#include "network/FileHashCache.h"
#include "network/JsonReader.h"
#include "network/NetworkError.h"
#include "storage/CacheManager.h"
#include "storage/Preferences.h"
#include "support/Background.h"
#include "support/OmkLog.h"
#include "support/TvlCategory.h"

namespace {

const QString kModule = QStringLiteral("HTTP");
const QString kSourcePath = QStringLiteral("Share/RarivOdaru/Networking/NetworkManager");

const QString kMatchFunction = QStringLiteral("matchWithFile(_:matchMode:parseDataProgress:completion:)");
const QString kDanmakuWithFileFunction =
    QStringLiteral("danmakuWithFile(_:progress:matchCompletion:danmakuCompletion:)");
const QString kCommentFunction =
    QStringLiteral("danmakuWithEpisodeId(_:from:withRelated:lanConvert:completion:)");
const QString kSearchFunction = QStringLiteral("searchWithKeyword(_:completion:)");
const QString kUpdateFunction = QStringLiteral("checkUpdate(_:)");

// A macro rather than a function, so that __LINE__ is the line of the call. The function name is
// passed in by hand: many calls sit in lambdas, where __func__ would read operator().
#define HTTP_LOG(function, message) Omk::logInfo(kModule, (message), kSourcePath, __LINE__, (function))

QString describe(const File& file) {
    return QStringLiteral("File(url: %1, type: %2, size: %3)")
        .arg(file.url().toString(QUrl::FullyEncoded),
             file.type() == FileType::folder ? QStringLiteral("folder") : QStringLiteral("file"))
        .arg(file.fileSize());
}

QString percentEncodedQuery(const NetworkManager::Parameters& parameters) {
    QStringList items;
    for (const auto& [key, value] : parameters) {
        // Everything but the unreserved characters is escaped, so "+", "&" and "=" in a
        // keyword reach the service as themselves.
        items << QString::fromLatin1(QUrl::toPercentEncoding(key) + '=' + QUrl::toPercentEncoding(value));
    }
    return items.join(QLatin1Char('&'));
}

// What a transport failure means for the user, in their words; Qt's own text is kept where
// it says more than a category.
Error transportError(QNetworkReply::NetworkError code, const QString& qtText, const QString& host, int status,
                     int transferTimeout) {
    switch (code) {
        case QNetworkReply::OperationCanceledError:
            // Nothing else aborts a request: the transfer time-out ran out.
            return NetworkError::transferStalled(transferTimeout);
        case QNetworkReply::TimeoutError:
            return NetworkError::transferStalled(transferTimeout);
        case QNetworkReply::ConnectionRefusedError:
            return NetworkError::unreachable(code, host,
                                             QCoreApplication::translate("NetworkError", "连接被拒绝"));
        case QNetworkReply::HostNotFoundError:
            return NetworkError::unreachable(code, host,
                                             QCoreApplication::translate("NetworkError", "找不到这个主机"));
        case QNetworkReply::TemporaryNetworkFailureError:
        case QNetworkReply::NetworkSessionFailedError:
        case QNetworkReply::UnknownNetworkError:
        case QNetworkReply::ProxyConnectionRefusedError:
        case QNetworkReply::ProxyNotFoundError:
            return NetworkError::unreachable(code, host, qtText);
        case QNetworkReply::RemoteHostClosedError:
            return NetworkError::cutOff(code, host);
        default:
            break;
    }
    // Qt numbers its errors by layer, and those that can follow an HTTP answer lie above 100. A
    // 404 without a body arrives as 203 with status 404 and becomes an empty answer. An unknown
    // protocol is 301 but has no status, so it falls through to Qt's text, as does a TLS failure
    // with code 6.
    const int number = static_cast<int>(code);
    if (number >= 100 && status > 0) {
        // An HTTP error status without a body.
        return NetworkError::emptyAnswer(code, status);
    }
    return NetworkError::transport(code, qtText);
}

// Transport-level failures: no connection, time-out, TLS, unknown protocol… An error for an
// HTTP status (4xx, 5xx) is not among them: such an answer still carries a body to decode.
bool isTransportFailure(QNetworkReply::NetworkError error) {
    // These are Qt's codes, not HTTP statuses: a 404 is ContentNotFoundError, 203, and a 500 is
    // InternalServerError, 401. Neither lies in the two ranges, so their bodies are still read.
    const int code = static_cast<int>(error);
    return (code >= 1 && code <= 199) || (code >= 300 && code <= 399);
}

}  // namespace

// The log texts of one kind of request. The two failure texts end in a separator because the
// error's description is appended; success stands alone unless successShowsResponse adds the
// decoded answer. The callers keep theirs static, and perform copies it into the callback that
// outlives the call.
struct NetworkManager::Operation {
    QString function;
    QString requestFailure;
    QString parseFailure;
    QString success;
    bool successShowsResponse = false;
};

NetworkManager::NetworkManager(Preferences& preferences, CacheManager& cache, LibraryStore& library)
    : preferences_(&preferences), cache_(&cache), hashCache_(library) {}

// Qt makes each reply a child of its manager, so deleting the session also deletes the requests
// still under way and drops the zero timers that use it as their context. Their completions are
// then never called.
void NetworkManager::endSession() {
    delete defaultSession_.data();
}

QNetworkAccessManager& NetworkManager::defaultSession() {
    if (!defaultSession_) {
        // Owned by the application object so that it goes before Qt's own teardown.
        defaultSession_ = new QNetworkAccessManager(QCoreApplication::instance());
    }
    return *defaultSession_;
}

// Read when a request is sent, so one under way keeps its own value. Zero turns Qt's transfer
// time-out off; the deadline still ends the request.
void NetworkManager::setTransferTimeout(int milliseconds) {
    transferTimeout_ = milliseconds;
}

// Comments and files at an address get the first deadline, while match, search and update get the
// second. Unlike the transfer time-out, zero does not mean off: the timer would fire on the next
// pass of the event loop and abort the request.
void NetworkManager::setDeadlines(int commentMilliseconds, int otherMilliseconds) {
    commentDeadline_ = commentMilliseconds;
    deadline_ = otherMilliseconds;
}

QString NetworkManager::baseAddress(const QString& host) {
    QUrl url(host, QUrl::StrictMode);
    // "localhost:8080" is refused here: QUrl takes localhost for the scheme and finds no host. The
    // empty result is not reported at this point; a caller ends up with an address like "/match",
    // which has no scheme and which send fails as an unknown protocol.
    if (!url.isValid() || url.isEmpty() || url.scheme().isEmpty() || url.host().isEmpty()) {
        return QString();
    }
    QString path = url.path();
    // Gives one slash however the address was typed: an empty path and "/" both become "/api/v2",
    // and "/sub" and "/sub/" both become "/sub/api/v2".
    if (!path.endsWith(QLatin1Char('/'))) {
        path += QLatin1Char('/');
    }
    url.setPath(path + QStringLiteral("api/v2"));
    return url.toString(QUrl::FullyEncoded);
}

QString NetworkManager::baseAddress() const {
    return baseAddress(preferences_->host.get());
}

// Compares host names only, so the placeholder is recognised with any scheme, port or path. That
// lets send pass the whole request address rather than the preference, and it covers checkUpdate,
// which does not go through baseAddress.
bool NetworkManager::isPlaceholderHost(const QString& host) {
    static const QString placeholder = QUrl(Preferences::kDefaultHost).host();
    return QUrl(host.trimmed()).host().compare(placeholder, Qt::CaseInsensitive) == 0;
}

// This text is more than a log line: danmakuWithEpisodeId hashes it into its cache key, so a
// change to quotes, spaces or order makes stored comment answers miss.
QString NetworkManager::parameterTableText(const Parameters& parameters) {
    if (parameters.empty()) {
        return QStringLiteral("[:]");
    }
    QStringList entries;
    for (const auto& [key, value] : parameters) {
        // Both values go in with one arg call, which replaces the two markers in a single pass: a
        // keyword holding "%2" is kept as typed. Two chained calls would substitute into it.
        entries << QStringLiteral("\"%1\": \"%2\"").arg(key, value);
    }
    return QLatin1Char('[') + entries.join(QStringLiteral(", ")) + QLatin1Char(']');
}

// The completion must be set; it runs once, after this call has returned, unless the session is
// deleted first. It gets either a body that is not empty and no error, or an empty body and an
// error. An HTTP error status with a body counts as the first case, so callers that care must look
// at the status.
void NetworkManager::send(Method method, const QString& urlText, const std::optional<QByteArray>& jsonBody,
                          int deadline, RawCompletion completion) {
    QNetworkAccessManager& session = defaultSession();
    const QUrl url(urlText);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")) ||
        url.host().isEmpty()) {
        // Only the service's own address is ever asked; anything else fails the way the
        // HTTP client fails an unknown protocol, and as late as any answer.
        const Error error = NetworkError::transport(
            QNetworkReply::ProtocolUnknownError,
            QCoreApplication::translate("QNetworkReply", "Protocol \"%1\" is unknown").arg(url.scheme()));
        QTimer::singleShot(0, &session,
                           [completion = std::move(completion), error] { completion({}, 0, error); });
        return;
    }
    if (isPlaceholderHost(urlText)) {
        // A fresh install's address: the user has a setting to make, not a network to fix.
        const Error error = NetworkError::make(NetworkError::serviceNotSet);
        QTimer::singleShot(0, &session,
                           [completion = std::move(completion), error] { completion({}, 0, error); });
        return;
    }

    QNetworkRequest request(url);
    request.setTransferTimeout(transferTimeout_);
    QNetworkReply* reply = nullptr;
    if (method == Method::post) {
        request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
        reply = session.post(request, jsonBody.value_or(QByteArray()));
    } else {
        reply = session.get(request);
    }
    // The transfer time-out restarts with every byte: a service sending one byte a second
    // would hold the request for ever. The deadline aborts it however the bytes come.
    auto* deadlineTimer = new QTimer(reply);
    deadlineTimer->setSingleShot(true);
    QObject::connect(deadlineTimer, &QTimer::timeout, reply, [reply] {
        reply->setProperty("tovaluDeadlinePassed", true);
        reply->abort();
    });
    deadlineTimer->start(deadline);
    const QString host =
        url.port() > 0 ? QStringLiteral("%1:%2").arg(url.host()).arg(url.port()) : url.host();
    // Copied so that the message names the limit this request ran under, even if
    // setTransferTimeout is called before it ends.
    const int transferTimeout = transferTimeout_;
    // Queued, so that even a reply that fails at once answers after the call has returned.
    QObject::connect(
        reply, &QNetworkReply::finished, reply,
        [reply, deadline, transferTimeout, host, completion = std::move(completion)] {
            reply->deleteLater();
            // An aborted reply (time-out) is closed and has nothing left to read.
            const QByteArray body = reply->isOpen() ? reply->readAll() : QByteArray();
            // Stays 0 when no response header came, as after a refused connection.
            const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
            const QNetworkReply::NetworkError code = reply->error();
            // Must come before the error code is looked at: abort gives OperationCanceledError for
            // the deadline too, and transportError would report it as a stalled transfer.
            if (reply->property("tovaluDeadlinePassed").toBool()) {
                completion({}, status, NetworkError::deadlinePassed(deadline));
                return;
            }
            // A 500 with a JSON body passes on to be decoded, since the service may explain itself
            // there. The same status without a body ends here, and so does a connection cut
            // halfway, whatever bytes it brought.
            if (code != QNetworkReply::NoError && (isTransportFailure(code) || body.isEmpty())) {
                completion({}, status,
                           transportError(code, reply->errorString(), host, status, transferTimeout));
                return;
            }
            if (body.isEmpty()) {
                completion({}, status, NetworkError::emptyAnswer(QNetworkReply::UnknownContentError, status));
                return;
            }
            completion(body, status, std::nullopt);
        },
        Qt::QueuedConnection);
}

// The completion is called on each path, with an error from the transport, from the parser or from
// the decoded answer itself, or with the result. It runs before the log line, so whatever it logs
// comes first.
template <class T>
void NetworkManager::perform(Method method, const QString& urlText, const std::optional<QByteArray>& jsonBody,
                             int deadline, const Operation& operation,
                             std::function<void(const QByteArray&, const Response<T>&)> beforeCompletion,
                             std::function<void(const Response<T>&)> completion) {
    if (!completion) {
        completion = [](const Response<T>&) {};
    }
    send(method, urlText, jsonBody, deadline,
         [operation, beforeCompletion = std::move(beforeCompletion), completion = std::move(completion)](
             const QByteArray& body, int httpStatus, const std::optional<Error>& transportError) {
             if (transportError) {
                 completion(Response<T>{std::nullopt, transportError});
                 HTTP_LOG(operation.function, operation.requestFailure + transportError->description());
                 return;
             }
             Result<QJsonValue> parsed = JsonReader::parse(body, httpStatus);
             if (!parsed) {
                 completion(Response<T>{std::nullopt, parsed.error()});
                 HTTP_LOG(operation.function, operation.parseFailure + parsed.error().description());
                 return;
             }
             Response<T> response = Response<T>::decode(parsed.value());
             // JsonReader takes any JSON value, so a bare list or the text null gets this far. The
             // error set here replaces whatever decode found, and it keeps the comment request
             // from caching the answer.
             if (!parsed.value().isObject()) {
                 response.error = NetworkError::make(
                     NetworkError::dataFormat,
                     QCoreApplication::translate("NetworkError", "服务器的应答（HTTP %1）不是一个 JSON 对象")
                         .arg(httpStatus));
             }
             // Runs first so that the cache already holds the answer if the completion asks for
             // the same thing again. It is called for answers with an error too and has to check
             // for that itself.
             if (beforeCompletion) {
                 beforeCompletion(body, response);
             }
             completion(response);
             HTTP_LOG(operation.function, operation.successShowsResponse
                                              ? operation.success + response.description()
                                              : operation.success);
         });
}

// Finds the hash, then sends the request. With fastMatch on, a cached hash whose stamp still fits
// skips the reading, and parseDataProgress is then not called at all. Otherwise hashAndMatch reads
// the file.
void NetworkManager::matchWithFile(const File& file, MatchMode matchMode, ProgressCallBack parseDataProgress,
                                   MatchCompletion completion) {
    // The file is made anew by its own manager: the caller's may be gone by the time a worker
    // is done with it.
    const FileRef target = file.fileManager().fileWithUrl(file.url());
    if (preferences_->fastMatch.get()) {
        if (!file.url().isLocalFile()) {
            // A share's stamp is a request to its server: taken on a worker, never on the GUI
            // thread (a share that stopped answering would hold the window for its timeout).
            Background::run(
                QCoreApplication::instance(), [target] { return target->stamp(); },
                [this, target, matchMode, parseDataProgress,
                 completion](const std::optional<SourceStamp>& stamp) mutable {
                    if (const std::optional<QString> hash = hashCache_.hashFor(target->url(), stamp)) {
                        HTTP_LOG(kMatchFunction,
                                 QStringLiteral("根据文件返回匹配的结果 快速匹配 hash：") + *hash);
                        sendMatchRequest(*target, *hash, matchMode, std::move(completion));
                        return;
                    }
                    hashAndMatch(target, matchMode, std::move(parseDataProgress), std::move(completion));
                });
            return;
        }
        if (const std::optional<QString> hash = hashCache_.hashFor(file)) {
            HTTP_LOG(kMatchFunction, QStringLiteral("根据文件返回匹配的结果 快速匹配 hash：") + *hash);
            sendMatchRequest(file, *hash, matchMode, std::move(completion));
            return;
        }
    }
    // Also the way when fastMatch is off: the cache is not read then, but matchWithHash still
    // writes to it, so turning the preference on later finds the hash.
    hashAndMatch(target, matchMode, std::move(parseDataProgress), std::move(completion));
}

void NetworkManager::hashAndMatch(const FileRef& target, MatchMode matchMode,
                                  ProgressCallBack parseDataProgress, MatchCompletion completion) {
    HTTP_LOG(kMatchFunction, QStringLiteral("根据文件返回匹配的结果 获取文件解析字节"));
    // Reading 16 MiB from a slow disk or a network share must not freeze the window: the hash
    // is made on a worker thread, and the rest goes on on the GUI thread.
    FileHasher::hashInBackground(
        target, QCoreApplication::instance(),
        [this, target, matchMode, parseDataProgress, completion](const FileHasher::Hashed& hashed) {
            // The stamp that came with the hash is passed on, not one taken now: a file changed
            // since the reading then no longer fits its entry and is hashed again.
            matchWithHash(*target, hashed.hash, hashed.stamp, matchMode, parseDataProgress, completion);
        });
}

void NetworkManager::matchWithHash(const File& file, const Result<QString>& hash,
                                   const std::optional<SourceStamp>& stamp, MatchMode matchMode,
                                   const ProgressCallBack& parseDataProgress, MatchCompletion completion) {
    // Reported before the result is looked at, so the reading counts as finished after a failure
    // as well.
    if (parseDataProgress) {
        parseDataProgress(1.0);
    }
    if (!hash) {
        if (completion) {
            completion(Response<MatchCollection>::failure(hash.error()));
        }
        HTTP_LOG(kMatchFunction,
                 QStringLiteral("根据文件返回匹配的结果 失败 error: ") + hash.error().description());
        return;
    }
    HTTP_LOG(kMatchFunction, QStringLiteral("根据文件返回匹配的结果 成功 hash: ") + hash.value());

    // A failed write costs a line on the standard output but not the match, which goes on with the
    // hash in hand.
    if (const std::optional<Error> error = hashCache_.storeHash(file, hash.value(), stamp)) {
        const QString line = QStringLiteral("写入缓存失败  file:") + describe(file) +
                             QStringLiteral(", hash:") + hash.value() + QStringLiteral(" error:") +
                             error->description() + QLatin1Char('\n');
        std::fputs(line.toUtf8().constData(), stdout);
        std::fflush(stdout);
    }
    sendMatchRequest(file, hash.value(), matchMode, std::move(completion));
}

void NetworkManager::sendMatchRequest(const File& file, const QString& hash, MatchMode matchMode,
                                      MatchCompletion completion) {
    static const Operation operation{kMatchFunction, QStringLiteral("根据文件返回匹配的结果 请求失败: "),
                                     QStringLiteral("根据文件返回匹配的结果 解析失败: "),
                                     QStringLiteral("根据文件返回匹配的结果 请求成功")};
    const QJsonObject body{
        {QStringLiteral("fileName"), file.url().fileName()},
        {QStringLiteral("fileHash"), hash},
        {QStringLiteral("fileSize"), QString::number(file.fileSize())},
        {QStringLiteral("matchMode"), text(matchMode)},
    };
    perform<MatchCollection>(Method::post, baseAddress() + QStringLiteral("/match"),
                             QJsonDocument(body).toJson(QJsonDocument::Compact), deadline_, operation, {},
                             std::move(completion));
}

// Ends in one of two callbacks, never both: danmakuCompletion after comments were asked for,
// matchCompletion with an error or with candidates to choose from. matchedCallBack is extra and
// runs just before the comments are requested. Progress is 0.5 once the file is hashed, 0.7 on a
// certain match and 1.0 at the end; a cached hash skips the 0.5.
void NetworkManager::danmakuWithFile(const File& file, ProgressCallBack progress,
                                     MatchCompletion matchCompletion, DanmakuCompletion danmakuCompletion,
                                     std::function<void(const Match&)> matchedCallBack) {
    HTTP_LOG(kDanmakuWithFileFunction, QStringLiteral("根据文件直接搜索弹幕 file: ") + describe(file));
    const auto report = [progress](double fraction) {
        if (progress) {
            progress(fraction);
        }
    };
    matchWithFile(
        file, MatchMode::hashAndFileName, [report](double fraction) { report(fraction / 2); },
        [this, report, matchCompletion, danmakuCompletion,
         matchedCallBack](const Response<MatchCollection>& response) {
            const std::optional<MatchCollection>& result = response.result;
            if (const std::optional<Error>& error = response.error) {
                HTTP_LOG(kDanmakuWithFileFunction,
                         QStringLiteral("根据文件直接搜索弹幕 请求失败 error: ") + error->description());
                report(1.0);
                if (matchCompletion) {
                    matchCompletion(response);
                }
                return;
            }
            // All of these are needed to skip the choice: isMatched with two candidates, or a
            // single one with fastMatch off, goes to matchCompletion. The preference is read anew
            // here, so changing it during the request counts.
            if (result && result->isMatched && result->collection.size() == 1 &&
                preferences_->fastMatch.get()) {
                const Match match = result->collection.first();
                report(0.7);
                HTTP_LOG(kDanmakuWithFileFunction,
                         QStringLiteral("根据文件直接搜索弹幕 精确匹配 matched: ") + match.description());
                const qint64 episodeId = match.episodeId;
                if (matchedCallBack) {
                    matchedCallBack(match);
                }
                danmakuWithEpisodeId(
                    episodeId, std::nullopt, true, std::nullopt,
                    [report, danmakuCompletion, episodeId](const Response<CommentCollection>& comments) {
                        report(1.0);
                        if (danmakuCompletion) {
                            danmakuCompletion(comments, episodeId);
                        }
                    });
                return;
            }
            report(1.0);
            if (matchCompletion) {
                matchCompletion(response);
            }
            HTTP_LOG(kDanmakuWithFileFunction,
                     QStringLiteral("根据文件直接搜索弹幕 请求成功 collection数量: ") +
                         (result ? QString::number(result->collection.size()) : QStringLiteral("nil")));
        });
}

void NetworkManager::danmakuWithEpisodeId(qint64 episodeId, std::optional<qint64> from, bool withRelated,
                                          std::optional<bool> lanConvert, CommentCompletion completion) {
    static const Operation operation{kCommentFunction, QStringLiteral("根据文件下载弹幕 请求失败: "),
                                     QStringLiteral("根据文件下载弹幕 解析失败: "),
                                     QStringLiteral("根据文件下载弹幕 请求成功")};
    Parameters parameters{
        {QStringLiteral("withRelated"), withRelated ? QStringLiteral("true") : QStringLiteral("false")}};
    if (from) {
        parameters[QStringLiteral("from")] = QString::number(*from);
    }
    // Left out when unset, so an episode can have separate cache entries without it, with "1" and
    // with "2".
    if (lanConvert) {
        parameters[QStringLiteral("chConvert")] = *lanConvert ? QStringLiteral("2") : QStringLiteral("1");
    }
    const QString tableText = parameterTableText(parameters);
    const QString key = TvlCategory::md5String(tableText).value_or(QString());

    // A usable hit calls the completion before this method returns, while a request answers later;
    // callers must cope with both.
    if (const std::optional<QByteArray> cached = cache_->cachedData(episodeId, key)) {
        Result<QJsonValue> parsed = JsonReader::parse(*cached);
        // Only answers that decoded cleanly are ever stored; anything else on disk was
        // damaged since, and is fetched again rather than shown as an episode without comments.
        std::optional<Error> cacheError;
        if (!parsed) {
            cacheError = parsed.error();
        } else if (!parsed.value().isObject()) {
            cacheError = NetworkError::make(NetworkError::dataFormat);
        }
        std::optional<Response<CommentCollection>> response;
        if (!cacheError) {
            response = Response<CommentCollection>::decode(parsed.value());
            // A refusal stored by an earlier version is no episode's comments.
            cacheError = response->error;
        }
        if (!cacheError) {
            HTTP_LOG(kCommentFunction, QStringLiteral("根据文件下载弹幕 匹配到缓存 episodeId: %1 md5Str: %2")
                                           .arg(QString::number(episodeId), key));
            if (completion) {
                completion(Response<CommentCollection>::success(*response->result));
            }
            return;
        }
        HTTP_LOG(kCommentFunction,
                 QStringLiteral("根据文件下载弹幕 匹配缓存失败 error: ") + cacheError->description());
    }

    HTTP_LOG(kCommentFunction, QStringLiteral("根据文件下载弹幕 请求 parameters: ") + tableText);
    const QString url = baseAddress() + QStringLiteral("/comment/") + QString::number(episodeId) +
                        QLatin1Char('?') + percentEncodedQuery(parameters);
    perform<CommentCollection>(
        Method::get, url, std::nullopt, commentDeadline_, operation,
        [cache = cache_, episodeId, key](const QByteArray& body,
                                         const Response<CommentCollection>& response) {
            // Stores the bytes as received, not the decoded list, so a cached answer goes through
            // the same parse and decode as a fresh one. An answer with an error is kept out, so
            // the next call asks the service again.
            if (!response.error) {
                cache->storeData(episodeId, key, body);
            }
        },
        std::move(completion));
}

// No answer is cached here, and an empty keyword is still sent, as "anime=".
void NetworkManager::searchWithKeyword(const QString& keyword, SearchCompletion completion) {
    static const Operation operation{kSearchFunction, QStringLiteral("搜索 请求失败: "),
                                     QStringLiteral("搜索 解析失败: "), QStringLiteral("搜索 请求成功")};
    const Parameters parameters{{QStringLiteral("anime"), keyword}};
    HTTP_LOG(kSearchFunction, QStringLiteral("搜索 parameters: ") + parameterTableText(parameters));
    const QString url = baseAddress() + QStringLiteral("/search/episodes") + QLatin1Char('?') +
                        percentEncodedQuery(parameters);
    perform<SearchResult>(Method::get, url, std::nullopt, deadline_, operation, {}, std::move(completion));
}

void NetworkManager::checkUpdate(UpdateCompletion completion) {
    static const Operation operation{kUpdateFunction, QStringLiteral("更新信息 请求失败: "),
                                     QStringLiteral("更新信息 解析失败: "),
                                     QStringLiteral("更新信息 请求成功 "), true};
    HTTP_LOG(kUpdateFunction, QStringLiteral("检查更新"));
    // Plain concatenation: this address has no "api/v2" and the host is not parsed first.
    const QString url = preferences_->host.get() + QStringLiteral("/api/v1/update/linux");
    // An empty host preference leaves an address without a scheme, which send fails as an unknown
    // protocol.
    perform<UpdateInfo>(Method::get, url, std::nullopt, deadline_, operation, {}, std::move(completion));
}

// Gives the raw bytes; whether they are danmaku is for the caller to find out. The completion must
// be set, and a cached file reaches it before this method returns. The address has to be http or
// https, or send fails it.
void NetworkManager::danmakuFileWithAddress(const QUrl& url,
                                            std::function<void(const Result<QByteArray>&)> completion) {
    // Kept beside the episodes' answers, under an episode id no episode has.
    const QString key = QStringLiteral("address-") +
                        TvlCategory::md5String(url.toString(QUrl::FullyEncoded)).value_or(QString());
    if (const std::optional<QByteArray> cached = cache_->cachedData(0, key)) {
        completion(*cached);
        return;
    }
    send(Method::get, url.toString(QUrl::FullyEncoded), std::nullopt, commentDeadline_,
         [this, key, completion = std::move(completion)](const QByteArray& body, int httpStatus,
                                                         const std::optional<Error>& transportError) {
             if (transportError) {
                 completion(*transportError);
                 return;
             }
             // send hands over an error page as a body without an error. perform goes on to decode
             // such a body, but here it would be stored and taken for the file.
             if (httpStatus >= 400) {
                 completion(NetworkError::errorStatus(httpStatus));
                 return;
             }
             cache_->storeData(0, key, body);
             completion(body);
         });
}
