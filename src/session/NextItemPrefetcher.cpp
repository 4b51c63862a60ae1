/*
 * Gets the match and comments of the item due to play next while the current one still plays.
 * prefetch() picks that item by the play mode and asks for its match, fetchComments() stores the
 * finished episode, and take() hands it over once. One target is held at a time; drop() forgets it
 * and raises the generation number, by which answers still on their way are recognised as stale.
 */
#include "session/NextItemPrefetcher.h"

#include "media/MediaPlayer.h"
#include "network/FileHashCache.h"
#include "network/NetworkManager.h"
#include "storage/MatchChoices.h"
#include "storage/Preferences.h"
#include "support/Deliver.h"

NextItemPrefetcher::NextItemPrefetcher(PlayerServices services, const MediaPlayer* player, QObject* parent)
    : QObject(parent), services_(services), player_(player) {}

FileRef NextItemPrefetcher::nextItem() const {
    switch (player_->playMode()) {
        case PlayMode::autoPlayNext:
            return player_->nextItem(false);
        case PlayMode::repeatList:
            return player_->nextItem(true);
        case PlayMode::playOnce:
        case PlayMode::repeatCurrentItem:
            break;
    }
    return nullptr;
}

void NextItemPrefetcher::prefetch() {
    const FileRef next = nextItem();
    const FileRef current = player_->currentPlayItem();
    // A list that comes round to the playing item itself has nothing to get ahead, and what was
    // held for another item goes too.
    if (!next || (current && next->url() == current->url())) {
        drop();
        return;
    }
    // Repeated calls for one target neither restart a request on its way nor discard a finished
    // episode.
    if (next->url() == target_) {
        return;
    }
    drop();
    target_ = next->url();
    // Taken after drop() has raised it: with 5 captured here, a later drop() makes it 6 and this
    // answer is ignored.
    const quint64 generation = generation_;
    // The match as the item's own road asks for it, so that the service answers the same.
    services_.network.matchWithFile(
        *next, MatchMode::hashAndFileName, {},
        deliverTo(this, [this, generation, next](const Response<MatchCollection>& answer) {
            const auto& [result, error] = answer;
            if (generation != generation_) {
                return;
            }
            // The file was hashed on the way: a choice the user made for it comes first.
            const std::optional<QString> hash = FileHashCache(services_.library).hashFor(*next);
            // Looked up before the error is examined, so a remembered episode is used even when
            // the match request failed, as long as the hash is known. A remembered choice of no
            // episode ends here with nothing made ready.
            if (const std::optional<MatchChoice> choice =
                    hash ? services_.choices.choiceFor(*hash) : std::nullopt) {
                if (choice->isEpisode()) {
                    Match match;
                    match.episodeId = choice->episodeId;
                    match.animeTitle = choice->animeTitle;
                    match.episodeTitle = choice->episodeTitle;
                    fetchComments(generation, match);
                }
                return;
            }
            // Only one certain answer is taken ahead; anything else waits for the item's start.
            if (error || !result || !result->isMatched || result->collection.size() != 1 ||
                !services_.preferences.fastMatch.get()) {
                return;
            }
            const Match& match = result->collection.first();
            // Recorded before the comments are asked for, so the match stays on record even if
            // their download fails.
            services_.choices.recordAutomatic(
                next->url(), MatchChoice::episode(match.episodeId, match.animeTitle, match.episodeTitle,
                                                  text(match.type)));
            fetchComments(generation, match);
        }));
}

void NextItemPrefetcher::fetchComments(quint64 generation, const Match& match) {
    services_.network.danmakuWithEpisodeId(
        match.episodeId, std::nullopt, true, std::nullopt,
        deliverTo(this, [this, generation, match](const Response<CommentCollection>& answer) {
            const auto& [comments, error] = answer;
            if (generation != generation_ || error) {
                return;
            }
            // An answer without a collection still counts as ready, with an empty list; an error
            // leaves nothing to take.
            ready_ = PrefetchedEpisode{match, comments ? comments->collection : QList<Comment>()};
            emit ready(target_);
        }));
}

void NextItemPrefetcher::drop() {
    ++generation_;
    target_.clear();
    ready_.reset();
}

std::optional<PrefetchedEpisode> NextItemPrefetcher::take(const FileRef& file) {
    if (!file || !ready_ || file->url() != target_) {
        return std::nullopt;
    }
    // Moved out before drop(), which clears ready_. Clearing the target as well lets a later
    // prefetch() ask for the same file again.
    std::optional<PrefetchedEpisode> taken = std::move(ready_);
    drop();
    return taken;
}
