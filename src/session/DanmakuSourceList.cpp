/*
 * Keeps the danmaku sources of one item, with their offsets, segments and switches, and combines
 * them into one table. Sources are read or fetched, take the settings remembered or offered for
 * them, and enter the list; changed() then tells the listeners and has rebuild() make the table on
 * a worker, which tableReady hands out. Two counters sort out late results: generation_ moves on
 * with the item, in reset(), and unionGeneration_ with each rebuild as well. Work on other threads
 * gets copies of the list, so the list itself is touched where the results are delivered.
 */
#include "session/DanmakuSourceList.h"

#include <QJsonObject>
#include <algorithm>

#include "danmaku/DanmakuManager.h"
#include "danmaku/DanmakuSourceUnion.h"
#include "files/LocalFile.h"
#include "network/DanmakuDocument.h"
#include "network/NetworkManager.h"
#include "support/Background.h"
#include "support/Deliver.h"

namespace {

// A danmaku file copied into the cache (so that it is there when the original is gone) and
// read there.
Result<std::vector<Comment>> readCopy(const DanmakuManager& danmaku, const FileRef& file) {
    // The answer is looked at as soon as the call returns, and the call back writes to this local,
    // so it has to run before cacheLocalDanmaku() returns. Without an answer by then the read
    // fails with an error of its own.
    std::optional<Result<QUrl>> copy;
    danmaku.cacheLocalDanmaku(*file, [&copy](const Result<QUrl>& result) { copy = result; });
    if (!copy || !copy->ok()) {
        return copy ? copy->error()
                    : Error(QStringLiteral("DanmakuSourceList"), 1, QStringLiteral("no answer"));
    }
    Result<QByteArray> bytes = LocalFile(copy->value()).readBytes();
    if (!bytes) {
        return bytes.error();
    }
    return DanmakuDocument::read(std::move(bytes.value()));
}

// A failed read still makes a source, with the error in place of the comments, so that it keeps a
// row in the list. Code that uses the comments has to check error first, as align() does.
DanmakuSource made(DanmakuSource::Kind kind, const QString& name, const QString& location,
                   Result<std::vector<Comment>> comments) {
    DanmakuSource source;
    source.kind = kind;
    source.name = name;
    source.location = location;
    if (comments) {
        source.comments = std::make_shared<const std::vector<Comment>>(std::move(comments.value()));
    } else {
        source.error = comments.error();
    }
    return source;
}

// The name plays no part. A matched episode ("=123") and the same episode added by number ("123")
// have different locations and so count as two sources.
bool sameSource(const DanmakuSource& a, const DanmakuSource& b) {
    return a.kind == b.kind && a.location == b.location;
}

}  // namespace

DanmakuSourceList::DanmakuSourceList(PlayerServices services, QObject* parent)
    : QObject(parent), services_(services) {}

// Wraps a call back that belongs to the current item and counts it in pending_ from now until it
// is called. An answer for a former item is dropped without counting down, since reset() has
// already set pending_ to 0. The wrapper has to be called once: a second call would count down
// twice.
template <class Done>
auto DanmakuSourceList::forItem(Done done) {
    ++pending_;
    return [this, generation = generation_, done = std::move(done)](auto&&... args) mutable {
        if (generation != generation_) {
            return;
        }
        --pending_;
        done(std::forward<decltype(args)>(args)...);
    };
}

// The index counts from 0 and the text from 1, so index 0 reads as source 1.
QString DanmakuSourceList::sourceErrorText(int index, const QString& description) {
    return tr("第 %1 个来源：%2").arg(index + 1).arg(description);
}

void DanmakuSourceList::reset(const FileRef& item) {
    // Both counters move on before anything is cleared: the first drops files, downloads and
    // alignments still under way for the former item, the second a table still being combined from
    // its sources.
    ++generation_;
    ++unionGeneration_;
    item_ = item;
    pending_ = 0;
    sources_.clear();
    shown_.clear();
    filterCounts_.clear();
    alignments_.clear();
    remembered_ = {};
    offered_ = {};
    offeredQuestion_.clear();
    offerAccepted_ = false;
    offerTaken_.clear();
    table_.reset();
    building_ = false;
    emit sourcesChanged();
}

void DanmakuSourceList::setMatchedEpisode(qint64 episodeId, const QString& name,
                                          const std::vector<Comment>& comments) {
    // The matched episode leads the list: it is the reference the others align to.
    const auto it = std::find_if(sources_.begin(), sources_.end(), [](const DanmakuSource& s) {
        // The leading "=" marks the episode matched to the item and tells it from episodes added
        // by number, which addEpisode() stores without it.
        return s.kind == DanmakuSource::Kind::episode && s.location.startsWith(QLatin1Char('='));
    });
    DanmakuSource source =
        made(DanmakuSource::Kind::episode, name, QStringLiteral("=%1").arg(episodeId), comments);
    // The source is made anew, even when it replaces one in the list, so its settings come from
    // what was remembered or offered and not from the row it replaces.
    applyRemembered(source);
    if (it != sources_.end()) {
        *it = std::move(source);
    } else {
        sources_.insert(sources_.begin(), std::move(source));
    }
    // Passing false leaves out settingsChanged: the source came with the item, and its arrival is
    // no setting to keep.
    changed(false);
}

void DanmakuSourceList::setBesideVideo(const QString& location, const QString& name,
                                       const std::vector<Comment>& comments) {
    // One source of this kind is kept at a time. The new one goes to the end of the list, wherever
    // the former stood.
    std::erase_if(sources_,
                  [](const DanmakuSource& s) { return s.kind == DanmakuSource::Kind::besideVideo; });
    DanmakuSource source = made(DanmakuSource::Kind::besideVideo, name, location, comments);
    applyRemembered(source);
    sources_.push_back(std::move(source));
    changed(false);
}

void DanmakuSourceList::addFile(const FileRef& file) {
    if (!file) {
        return;
    }
    const QString name = file->url().fileName();
    // The location is that of the picked file, not of its cached copy, so that restore() can pass
    // it to addFile() again and add() can recognise the same file.
    const QString location = file->url().toString(QUrl::FullyEncoded);
    // The worker holds a reference to the danmaku manager, which therefore has to outlive the
    // work.
    Background::run(
        this, [&danmaku = services_.danmaku, file] { return readCopy(danmaku, file); },
        forItem([this, name, location](Result<std::vector<Comment>> comments) {
            add(made(DanmakuSource::Kind::pickedFile, name, location, std::move(comments)));
        }));
}

void DanmakuSourceList::addAddress(const QUrl& url) {
    const QString location = url.toString(QUrl::FullyEncoded);
    // A path that ends in a slash has no file name; the host then names the source.
    const QString name = url.fileName().isEmpty() ? url.host() : url.fileName();
    // Wrapped before the request starts, so that the download and the parsing count as one pending
    // piece of work. One of the two paths below calls it: the failed download at once, the other
    // when the parsing is done.
    auto done = forItem([this, name, location](Result<std::vector<Comment>> comments) {
        add(made(DanmakuSource::Kind::address, name, location, std::move(comments)));
    });
    services_.network.danmakuFileWithAddress(
        url, deliverTo(this, [this, done](const Result<QByteArray>& bytes) mutable {
            if (!bytes) {
                done(Result<std::vector<Comment>>(bytes.error()));
                return;
            }
            // Parsing a large file is not for the GUI thread.
            Background::run(
                this, [bytes = bytes.value()] { return DanmakuDocument::read(bytes); }, std::move(done));
        }));
}

void DanmakuSourceList::addEpisode(qint64 episodeId, const QString& name) {
    const QString location = QString::number(episodeId);
    services_.network.danmakuWithEpisodeId(
        episodeId, std::nullopt, true, std::nullopt,
        deliverTo(this, forItem([this, name, location](const Response<CommentCollection>& answer) {
                      const auto& [collection, error] = answer;
                      // An error wins over a collection. An answer with neither gives an empty
                      // source, not a failed one.
                      Result<std::vector<Comment>> comments = std::vector<Comment>();
                      if (error) {
                          comments = *error;
                      } else if (collection) {
                          comments = std::vector<Comment>(collection->collection.begin(),
                                                          collection->collection.end());
                      }
                      add(made(DanmakuSource::Kind::episode, name, location, std::move(comments)));
                  })));
}

void DanmakuSourceList::add(DanmakuSource source) {
    // The same file or address again: the new read replaces the old, keeping its settings.
    const auto it = std::find_if(sources_.begin(), sources_.end(),
                                 [&source](const DanmakuSource& s) { return sameSource(s, source); });
    // Where a new source will stand once it is appended; a source found in the list keeps its own
    // place instead.
    int index = static_cast<int>(sources_.size());
    if (it != sources_.end()) {
        // The settings in the list are newer than the remembered ones, so they are carried over
        // and applyRemembered() is left out. This holds for a failed read too: the row then shows
        // the error but keeps its offset.
        source.enabled = it->enabled;
        source.offset = it->offset;
        source.segments = it->segments;
        index = static_cast<int>(it - sources_.begin());
        *it = std::move(source);
    } else {
        applyRemembered(source);
        sources_.push_back(std::move(source));
    }
    const DanmakuSource& added = sources_[static_cast<size_t>(index)];
    if (added.error) {
        // The domain and code stay as they were; the description gains the number of the row that
        // failed.
        emit sourceFailed(Error(added.error->domain(), added.error->code(),
                                sourceErrorText(index, added.error->description())));
    } else {
        emit sourceAdded(added);
    }
    changed();
}

void DanmakuSourceList::setEnabled(int index, bool enabled) {
    if (index < 0 || index >= count() || sources_[static_cast<size_t>(index)].enabled == enabled) {
        return;
    }
    sources_[static_cast<size_t>(index)].enabled = enabled;
    changed();
}

void DanmakuSourceList::setOffset(int index, double seconds) {
    if (index < 0 || index >= count()) {
        return;
    }
    DanmakuSource& source = sources_[static_cast<size_t>(index)];
    // Clamped before the comparison, so that pushing further against the limit changes nothing and
    // starts no rebuild.
    const double offset = DanmakuSource::clampOffset(seconds);
    if (offset == source.offset) {
        return;
    }
    source.offset = offset;
    changed();
}

void DanmakuSourceList::setSegments(int index, std::vector<DanmakuSource::Segment> segments) {
    if (index < 0 || index >= count()) {
        return;
    }
    sources_[static_cast<size_t>(index)].setSegments(std::move(segments));
    changed();
}

void DanmakuSourceList::remove(int index) {
    if (index < 0 || index >= count()) {
        return;
    }
    sources_.erase(sources_.begin() + index);
    // Findings belong to rows by index. With rows 0, 1 and 2 and row 1 removed, the resize in
    // changed() alone would drop the last finding and leave that of the removed row to the row
    // that moved up from 2 to 1.
    if (static_cast<size_t>(index) < alignments_.size()) {
        alignments_.erase(alignments_.begin() + index);
    }
    changed();
}

void DanmakuSourceList::align() {
    // The reference: the first source that shows, at its own offsets.
    const auto reference = std::find_if(sources_.begin(), sources_.end(),
                                        [](const DanmakuSource& s) { return s.enabled && !s.error; });
    if (reference == sources_.end()) {
        return;
    }
    const auto referenceIndex = static_cast<size_t>(reference - sources_.begin());
    Background::run(
        this,
        [sources = sources_, referenceIndex] {
            const DanmakuSource& first = sources[referenceIndex];
            std::vector<Comment> shown;
            shown.reserve(first.comments->size());
            for (const Comment& comment : *first.comments) {
                // Comments are compared at the time they show in the video; those that the
                // source's segments or offset give no such time are left out.
                if (const std::optional<double> time = first.videoTime(comment.time)) {
                    Comment placed = comment;
                    placed.time = *time;
                    shown.push_back(std::move(placed));
                }
            }
            std::vector<std::optional<DanmakuAligner::Alignment>> found(sources.size());
            for (size_t i = 0; i < sources.size(); ++i) {
                if (i != referenceIndex && sources[i].enabled && !sources[i].error) {
                    // The other source goes in at its own raw times, without its present offset. A
                    // finding is therefore a whole new offset, and applyAlignment() sets it
                    // instead of adding it. Rows that are off, failed or the reference itself keep
                    // an empty entry.
                    found[i] = DanmakuAligner::align(shown, *sources[i].comments);
                }
            }
            return found;
        },
        [this, generation = generation_,
         size = sources_.size()](std::vector<std::optional<DanmakuAligner::Alignment>> found) {
            // A list changed meanwhile would take findings for other rows.
            if (generation != generation_ || size != sources_.size()) {
                return;
            }
            alignments_ = std::move(found);
            emit alignmentFound();
        });
}

void DanmakuSourceList::applyAlignment(int index) {
    // The findings can be fewer than the rows, an entry can be empty, and an alignment can have
    // run without finding a match; in these cases nothing is applied.
    if (index < 0 || static_cast<size_t>(index) >= alignments_.size() || index >= count() ||
        !alignments_[static_cast<size_t>(index)] || !alignments_[static_cast<size_t>(index)]->found) {
        return;
    }
    const DanmakuAligner::Alignment& found = *alignments_[static_cast<size_t>(index)];
    DanmakuSource& source = sources_[static_cast<size_t>(index)];
    source.offset = found.offset;
    source.segments.clear();
    source.setSegments(found.segments);
    // Taken before the reset below, which destroys the entry that found refers to. Emptying the
    // entry also means that the same finding is not applied a second time.
    const QString description = found.description();
    alignments_[static_cast<size_t>(index)].reset();
    changed();
    emit alignmentApplied(index, description);
}

void DanmakuSourceList::offer(const QJsonArray& previous, const QString& question) {
    offered_ = previous;
    offeredQuestion_ = question;
    offerAccepted_ = false;
    // One flag per offered entry, in the same order; takeOffered() uses the same index for both,
    // so they have to be set together.
    offerTaken_.assign(static_cast<size_t>(previous.size()), false);
    emit offered(question);
}

void DanmakuSourceList::declineOffered() {
    // With the list empty, a later acceptOffered() returns at once and takeOffered() finds nothing
    // to hand out.
    offered_ = {};
    offeredQuestion_.clear();
}

void DanmakuSourceList::acceptOffered() {
    if (offered_.isEmpty()) {
        return;
    }
    // The offer stays open after this call: sources that arrive later take their entries through
    // applyRemembered().
    offerAccepted_ = true;
    offeredQuestion_.clear();
    for (DanmakuSource& source : sources_) {
        takeOffered(source);
    }
    changed();
}

// Entries are matched by kind and order, not by location, and each is handed out once. With two
// episode entries of offsets 2 and 5, the first episode source takes 2 and marks the entry, so the
// next one skips it and takes 5. The offset and segments are taken over, the enabled switch is
// not.
void DanmakuSourceList::takeOffered(DanmakuSource& source) {
    if (!offerAccepted_) {
        return;
    }
    for (qsizetype i = 0; i < offered_.size(); ++i) {
        const QJsonObject entry = offered_[i].toObject();
        if (offerTaken_[static_cast<size_t>(i)] ||
            entry.value(QStringLiteral("kind")).toString() != DanmakuSource::kindKey(source.kind)) {
            continue;
        }
        offerTaken_[static_cast<size_t>(i)] = true;
        applyTiming(source, entry);
        return;
    }
}

void DanmakuSourceList::changed(bool remember) {
    // Resized before the signals, so that a listener finds one alignment entry per row. New rows
    // at the end get an empty one.
    alignments_.resize(sources_.size());
    emit sourcesChanged();
    if (remember) {
        emit settingsChanged();
    }
    rebuild(remember);
}

void DanmakuSourceList::dropMatchedEpisode() {
    const auto before = sources_.size();
    std::erase_if(sources_, [](const DanmakuSource& s) {
        return s.kind == DanmakuSource::Kind::episode && s.location.startsWith(QLatin1Char('='));
    });
    if (sources_.size() != before) {
        // Removing the episode moves the rows and may take away the reference the findings were
        // made against, so all of them go; changed() fills in empty entries.
        alignments_.clear();
        changed(false);
    }
}

void DanmakuSourceList::rebuild(bool byUser) {
    // A later call overtakes this one: its result alone passes the check below, so building_ stays
    // true until the newest table is there.
    const quint64 generation = ++unionGeneration_;
    building_ = true;
    struct Made {
        DanmakuTable table;
        std::vector<qsizetype> shown;
        std::vector<DanmakuFilter::Count> counts;
    };
    // The sources are copied and the filter is fetched while this call is being made, on the
    // caller's thread; the worker sees neither the list nor later changes to it.
    Background::run(
        this,
        [sources = sources_, filter = filterSource_ ? filterSource_() : nullptr,
         &danmaku = services_.danmaku] {
            DanmakuSourceUnion::Combined combined = DanmakuSourceUnion::combine(sources);
            Made made;
            made.shown = std::move(combined.shown);
            made.counts = DanmakuSourceUnion::count(sources, filter.get());
            // Makes no item, reads no style: safe here.
            made.table = danmaku.makeDanmakuTable(std::move(combined.comments));
            return made;
        },
        [this, generation, byUser](Made made) {
            if (generation != unionGeneration_) {
                return;
            }
            building_ = false;
            shown_ = std::move(made.shown);
            filterCounts_ = std::move(made.counts);
            // A new table object takes the place of the former one, so whoever still shares the
            // former keeps it unchanged.
            table_ = std::make_shared<const DanmakuTable>(std::move(made.table));
            // Second signal for the same change: changed() announced the rows, this one the shown
            // numbers and filter counts that belong to them.
            emit sourcesChanged();
            emit tableReady(*table_, byUser);
        });
}

// Written in the form that restore(), applyRemembered() and applyTiming() read back, so the keys
// have to agree. A segment becomes a pair of start and offset: one from 600 with offset -5 is
// stored as [600, -5]. Failed sources are written too and so are tried again on restore().
QJsonArray DanmakuSourceList::remembered() const {
    QJsonArray list;
    for (const DanmakuSource& source : sources_) {
        QJsonArray segments;
        for (const DanmakuSource::Segment& segment : source.segments) {
            segments.append(QJsonArray{segment.from, segment.offset});
        }
        list.append(QJsonObject{
            {QStringLiteral("kind"), DanmakuSource::kindKey(source.kind)},
            {QStringLiteral("location"), source.location},
            {QStringLiteral("name"), source.name},
            {QStringLiteral("enabled"), source.enabled},
            {QStringLiteral("offset"), source.offset},
            {QStringLiteral("segments"), segments},
        });
    }
    return list;
}

void DanmakuSourceList::restore(const QJsonArray& remembered) {
    // Set before the fetches below start, since add() looks up the settings here when a fetched
    // source arrives.
    remembered_ = remembered;
    // What the item's road brings takes its settings as it comes; what the user added is
    // fetched again.
    for (const QJsonValue& value : remembered) {
        const QJsonObject entry = value.toObject();
        const std::optional<DanmakuSource::Kind> kind =
            DanmakuSource::kindFromKey(entry.value(QStringLiteral("kind")).toString());
        const QString location = entry.value(QStringLiteral("location")).toString();
        // Entries of an unknown kind or without a location are skipped; the rest of the list is
        // still restored.
        if (!kind || location.isEmpty()) {
            continue;
        }
        if (*kind == DanmakuSource::Kind::pickedFile) {
            const QUrl url(location);
            if (url.isLocalFile()) {
                addFile(LocalFile::make(url));
            }
        } else if (*kind == DanmakuSource::Kind::address) {
            addAddress(QUrl(location));
        } else if (*kind == DanmakuSource::Kind::episode && !location.startsWith(QLatin1Char('='))) {
            // An episode with "=" is not fetched here, nor is a file beside the video: they arrive
            // through setMatchedEpisode() and setBesideVideo().
            addEpisode(location.toLongLong(), entry.value(QStringLiteral("name")).toString());
        }
    }
    // Sources already there (the road may have been quicker) take theirs now.
    for (DanmakuSource& source : sources_) {
        applyRemembered(source);
    }
    if (!sources_.empty()) {
        changed(false);
    }
}

// The offset and segments kept in an entry of a remembered or offered list.
void DanmakuSourceList::applyTiming(DanmakuSource& source, const QJsonObject& entry) {
    // A missing or non-numeric offset reads as 0. The stored value is clamped like one the user
    // sets.
    source.offset = DanmakuSource::clampOffset(entry.value(QStringLiteral("offset")).toDouble());
    std::vector<DanmakuSource::Segment> segments;
    for (const QJsonValue& segment : entry.value(QStringLiteral("segments")).toArray()) {
        const QJsonArray pair = segment.toArray();
        // An entry that is not a pair is dropped, and the other segments are kept.
        if (pair.size() == 2) {
            segments.push_back({pair[0].toDouble(), pair[1].toDouble()});
        }
    }
    source.segments.clear();
    source.setSegments(std::move(segments));
}

void DanmakuSourceList::applyRemembered(DanmakuSource& source) {
    // Offered timing comes first so that a remembered entry for this very source overrides it:
    // offered 3 and remembered -1 end as -1. Without such an entry the offered timing stays.
    takeOffered(source);
    for (const QJsonValue& value : remembered_) {
        const QJsonObject entry = value.toObject();
        if (DanmakuSource::kindKey(source.kind) != entry.value(QStringLiteral("kind")).toString() ||
            source.location != entry.value(QStringLiteral("location")).toString()) {
            continue;
        }
        // An entry without the switch counts as enabled.
        source.enabled = entry.value(QStringLiteral("enabled")).toBool(true);
        applyTiming(source, entry);
        return;
    }
}
