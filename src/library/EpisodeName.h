#pragma once

#include <QString>
#include <optional>

// What the library reads from an episode's names beyond the release-name parser: the season
// and the part (a split cour) a file name marks, whether it is a special, and the number an
// episode title of the service carries ("第5话 出航", "Episode 5"). All guesses for grouping
// and ordering, never an identification.
class EpisodeName {
public:
    // From a file name: "Show.Name.S02E05", "Show Name 2nd Season - 05", "番名 第二季 05",
    // "Show Name Part 2 - 13", "[Group] Show Name - SP01", "Show Name OVA".
    static EpisodeName fromFileName(const QString& fileName);
    // From the service's episode title ("第5话 出航", "Episode 5", "SP 2", "剧场版").
    static EpisodeName fromEpisodeTitle(const QString& episodeTitle);

    std::optional<int> season;  // set only above 1
    std::optional<int> part;    // set only above 1
    bool special = false;
    std::optional<int> episode;
};
