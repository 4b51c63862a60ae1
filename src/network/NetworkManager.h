#pragma once

#include <QByteArray>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <functional>
#include <map>
#include <optional>

#include "files/FileHasher.h"
#include "network/CommentCollection.h"
#include "network/FileHashCache.h"
#include "network/Match.h"
#include "network/MatchMode.h"
#include "network/Response.h"
#include "network/Search.h"
#include "network/UpdateInfo.h"
#include "storage/SourceStamp.h"
#include "support/Error.h"
#include "support/Result.h"

class CacheManager;
class File;
class LibraryStore;
class Preferences;
class QNetworkAccessManager;

// The client of the danmaku service. Every answer reaches its completion on the GUI thread,
// later than the call (a comment download served from the cache completes inside the call).
// Requests are never cancelled or retried:
// completions must hold their owner weakly (QPointer) and do nothing once it is gone.
class NetworkManager {
public:
    using ProgressCallBack = std::function<void(double fraction)>;
    // Every service call completes with the one shape of a service answer, Response<T>: a
    // payload, an error, or both (a refusal that still carries its payload).
    using MatchCompletion = std::function<void(const Response<MatchCollection>& response)>;
    using CommentCompletion = std::function<void(const Response<CommentCollection>& response)>;
    // The comments of the one episode the file matched, with that episode's id.
    using DanmakuCompletion =
        std::function<void(const Response<CommentCollection>& response, qint64 episodeId)>;
    using SearchCompletion = std::function<void(const Response<SearchResult>& response)>;
    using UpdateCompletion = std::function<void(const Response<UpdateInfo>& response)>;
    // Request parameters in the order they are encoded and logged.
    using Parameters = std::map<QString, QString>;

    static constexpr qint64 kHashedLength = FileHasher::kHashedLength;  // bytes of a file that make its hash
    static constexpr int kDefaultTransferTimeout = 10000;
    // However the bytes trickle in, a request ends by its deadline.
    static constexpr int kDefaultCommentDeadline = 30000;
    static constexpr int kDefaultDeadline = 15000;

    static NetworkManager& shared();
    // Reads the host and fastMatch preferences at every request, keeps comment answers in the
    // cache and file hashes in the library.
    NetworkManager(Preferences& preferences, CacheManager& cache, LibraryStore& library);

    // The session every request goes through, made on first use.
    QNetworkAccessManager& defaultSession();
    // Drops the session and every request under way; their completions are never called, and
    // the next request makes a new session. For the end of the program, while the application
    // object still lives: a session that goes down inside the application object's destructor
    // with a request under way leaves parts of Qt's network thread unfreed.
    void endSession();

    // Milliseconds without any transfer after which a request fails (10 s by default).
    void setTransferTimeout(int milliseconds);
    int transferTimeout() const { return transferTimeout_; }
    // Milliseconds after which a request fails however its answer is coming along: one for
    // comment downloads (30 s by default), one for every other request (15 s). The error says so.
    void setDeadlines(int commentMilliseconds, int otherMilliseconds);
    int commentDeadline() const { return commentDeadline_; }
    int deadline() const { return deadline_; }

    // host + "/api/v2" with exactly one slash between them; "" for a host that is not an
    // absolute URL with a scheme and a host name (every request then fails).
    static QString baseAddress(const QString& host);
    // The same for the host preference, read anew.
    QString baseAddress() const;
    // Whether the address names the placeholder service of a fresh install: requests to it
    // fail at once with NetworkError::serviceNotSet instead of waiting on a name look-up.
    static bool isPlaceholderHost(const QString& host);
    // ["key": "value", "key2": "value2"], as written into log lines and cache keys.
    static QString parameterTableText(const Parameters& parameters);
    // Matches a file with the service: its hash comes from the file-hash cache when the
    // fastMatch preference is on and the file is known, otherwise from reading the file
    // (parseDataProgress then gets 1.0 once), on a worker thread so that the GUI thread never
    // waits for the disk. completion is called exactly once, always later than the call.
    void matchWithFile(const File& file, MatchMode matchMode, ProgressCallBack parseDataProgress,
                       MatchCompletion completion);

    // Matches the file (hashAndFileName) and, for one certain match while fastMatch is on,
    // downloads that episode's comments: danmakuCompletion then gets them, otherwise
    // matchCompletion gets the match answer. Exactly one of the two is called. progress runs
    // 0…0.5 while the file is read, 0.7 when the comment download starts, 1.0 at the end.
    // matchedCallBack (when given) hears of the one certain match before its comments download,
    // so that the caller knows which episode the comments are of.
    void danmakuWithFile(const File& file, ProgressCallBack progress, MatchCompletion matchCompletion,
                         DanmakuCompletion danmakuCompletion,
                         std::function<void(const Match&)> matchedCallBack = {});

    // An episode's comments: from the comment cache while it is valid (completing inside
    // this call), otherwise from the service; a good answer is cached. lanConvert is sent
    // as "chConvert" ("2" for true, "1" for false).
    void danmakuWithEpisodeId(qint64 episodeId, std::optional<qint64> from, bool withRelated,
                              std::optional<bool> lanConvert, CommentCompletion completion);

    // The bytes of a danmaku file at an http(s) address (any host, not only the service's),
    // under the comment deadline; an HTTP error status is an error. A good answer is kept in
    // the comment cache by its address and read from there while it is valid (completing
    // inside this call).
    void danmakuFileWithAddress(const QUrl& url, std::function<void(const Result<QByteArray>&)> completion);

    // Anime whose names match the keyword, each with its episodes.
    void searchWithKeyword(const QString& keyword, SearchCompletion completion);

    // Asks host + "/api/v1/update/linux" for the newest Linux build.
    void checkUpdate(UpdateCompletion completion);

    NetworkManager(const NetworkManager&) = delete;
    NetworkManager& operator=(const NetworkManager&) = delete;

private:
    struct Operation;
    enum class Method { get, post };
    // The answer's bytes and HTTP status (0 when none came), or the transport failure.
    using RawCompletion = std::function<void(const QByteArray& body, int httpStatus,
                                             const std::optional<Error>& transportError)>;

    void sendMatchRequest(const File& file, const QString& hash, MatchMode matchMode,
                          MatchCompletion completion);
    // The match once the file's bytes were read (on a worker) into hash or failed; stamp is
    // the file's size and modification time from before it was read.
    void hashAndMatch(const FileRef& target, MatchMode matchMode, ProgressCallBack parseDataProgress,
                      MatchCompletion completion);
    void matchWithHash(const File& file, const Result<QString>& hash, const std::optional<SourceStamp>& stamp,
                       MatchMode matchMode, const ProgressCallBack& parseDataProgress,
                       MatchCompletion completion);
    // Sends one request; the body or the transport failure arrives later on the GUI thread.
    void send(Method method, const QString& urlText, const std::optional<QByteArray>& jsonBody, int deadline,
              RawCompletion completion);
    // Sends a request and turns its answer into a Response of T with the operation's log
    // lines. beforeCompletion sees the raw bytes of an answer that parsed.
    template <class T>
    void perform(Method method, const QString& urlText, const std::optional<QByteArray>& jsonBody,
                 int deadline, const Operation& operation,
                 std::function<void(const QByteArray&, const Response<T>&)> beforeCompletion,
                 std::function<void(const Response<T>&)> completion);

    Preferences* preferences_;
    CacheManager* cache_;
    FileHashCache hashCache_;
    QPointer<QNetworkAccessManager> defaultSession_;
    int transferTimeout_ = kDefaultTransferTimeout;
    int commentDeadline_ = kDefaultCommentDeadline;
    int deadline_ = kDefaultDeadline;
};
