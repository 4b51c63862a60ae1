#pragma once

#include <QString>
#include <optional>

// What a video's file name says about its content, read the way release groups name their
// files: "[Group] Show Name - 05 [1080p][ABCD1234].mkv", "Show.Name.S01E03.1080p.WEB-DL.mkv",
// "[Group][番名][05][简日双语].mp4", "番名 第05话.mp4". It is a guess for a search field, never
// an identification: a name that fits none of the shapes gives its whole stem as the name.
class ReleaseName {
public:
    // The anime's name (never empty for a file name that has any text besides its tags) and the
    // episode number when the name carries one. Release group, resolution, codec, source,
    // language, CRC, version and year tags are left out of the name.
    static ReleaseName parse(const QString& fileName);

    QString animeName;
    std::optional<int> episode;
};
