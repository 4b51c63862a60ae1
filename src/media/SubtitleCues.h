#pragma once

#include <QByteArray>
#include <optional>
#include <utility>
#include <vector>

// When the lines of a text subtitle file stand at the bottom of the picture: the spans of its
// cues, in seconds of the media, overlapping and touching ones merged. SubRip and WebVTT
// ("start --> end" lines) and ASS/SSA (the Start and End of each Dialogue line, in the order
// its Format line names) are read. A script's lines count only while they stand at the
// bottom: by their style's alignment, unless their tags align them elsewhere (\an, \a) or
// place them (\pos, \move, as signs are); the text is passed over.
class SubtitleCues {
public:
    using Span = std::pair<double, double>;

    // Files larger than this are not read for their cues.
    static constexpr qsizetype kLargestFile = 16 * 1024 * 1024;

    // None when the bytes hold no cue (not a text subtitle, or an empty one); no spans when
    // none of its cues stands at the bottom with a start before its end.
    static std::optional<SubtitleCues> parse(const QByteArray& bytes);

    // Sorted, disjoint, each with a start before its end.
    const std::vector<Span>& spans() const { return spans_; }
    // Whether a cue is shown at the time, or starts within lead seconds of it.
    bool isShown(double seconds, double lead = 0) const;

private:
    explicit SubtitleCues(std::vector<Span> spans) : spans_(std::move(spans)) {}

    std::vector<Span> spans_;
};
