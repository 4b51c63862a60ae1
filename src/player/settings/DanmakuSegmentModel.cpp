/*
 * Presents one source's segments as an editable two-column table without keeping a copy of them.
 * Reads go straight to the DanmakuSourceList; each edit copies the source's segment vector,
 * changes the copy and hands it back through setSegments. Views are refreshed by the model reset
 * that sourcesChanged triggers, since the editing methods emit no row or data signals themselves.
 * Rows can shift after an edit, so addAt and moveTo look their segment up again by its time.
 */
#include "player/settings/DanmakuSegmentModel.h"

#include <algorithm>
#include <cmath>

#include "danmaku/DanmakuSource.h"
#include "session/DanmakuSourceList.h"

namespace {

// Where a segment from `time` lands once the list has ordered the segments.
int rowAt(const std::vector<DanmakuSource::Segment>& segments, double time) {
    // Times are compared with a tolerance because they are doubles; 1e-6 is far below the tenth of
    // a second that addAt and moveTo round to, so neighbouring tenths never match each other.
    const auto it = std::find_if(segments.begin(), segments.end(), [time](const DanmakuSource::Segment& s) {
        return std::abs(s.from - time) < 1e-6;
    });
    return it == segments.end() ? -1 : static_cast<int>(it - segments.begin());
}

}  // namespace

DanmakuSegmentModel::DanmakuSegmentModel(DanmakuSourceList* list, QObject* parent)
    : QAbstractTableModel(parent), list_(list) {
    connect(list, &DanmakuSourceList::sourcesChanged, this, [this] {
        beginResetModel();
        // Forgetting an index that fell out of range keeps it from coming back to life: with
        // source 2 shown and the list cut to two, a third source added later does not appear here
        // unasked.
        if (!hasSource()) {
            source_ = -1;
        }
        endResetModel();
    });
}

// False also once the list is destroyed, as list_ is a QPointer. rowCount() is then 0, and that is
// what makes the row checks in the other methods refuse before they touch list_.
bool DanmakuSegmentModel::hasSource() const {
    return list_ && source_ >= 0 && source_ < list_->count();
}

void DanmakuSegmentModel::setSource(int index) {
    if (index == source_) {
        return;
    }
    beginResetModel();
    source_ = index;
    endResetModel();
}

int DanmakuSegmentModel::rowCount(const QModelIndex& parent) const {
    if (parent.isValid() || !hasSource()) {
        return 0;
    }
    return static_cast<int>(list_->sources()[static_cast<size_t>(source_)].segments.size());
}

int DanmakuSegmentModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : columnCount_;
}

QVariant DanmakuSegmentModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) {
        return {};
    }
    switch (section) {
        case from:
            return tr("起始时间");
        case offset:
            return tr("偏移");
        default:
            return {};
    }
}

Qt::ItemFlags DanmakuSegmentModel::flags(const QModelIndex& index) const {
    return QAbstractTableModel::flags(index) | (index.isValid() ? Qt::ItemIsEditable : Qt::NoItemFlags);
}

QVariant DanmakuSegmentModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount() || (role != Qt::DisplayRole && role != Qt::EditRole)) {
        return {};
    }
    const DanmakuSource::Segment& segment =
        list_->sources()[static_cast<size_t>(source_)].segments[static_cast<size_t>(index.row())];
    if (index.column() == from) {
        return DanmakuSource::clockText(segment.from);
    }
    // The editor gets a bare number with one decimal, such as "-85.0", while the cell shows the
    // formatted text. Times use the same text for both roles.
    return role == Qt::EditRole ? QString::number(segment.offset, 'f', 1)
                                : DanmakuSource::offsetText(segment.offset);
}

// Text that does not parse returns false and leaves the list untouched. A new time goes through
// moveTo, so typed times are rounded and clamped like the others.
bool DanmakuSegmentModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (role != Qt::EditRole || !index.isValid() || index.row() >= rowCount()) {
        return false;
    }
    if (index.column() == from) {
        const std::optional<double> time = DanmakuSource::clockFromText(value.toString());
        return time && moveTo(index.row(), *time) >= 0;
    }
    const std::optional<double> seconds = DanmakuSource::offsetFromText(value.toString());
    if (!seconds) {
        return false;
    }
    std::vector<DanmakuSource::Segment> segments = list_->sources()[static_cast<size_t>(source_)].segments;
    segments[static_cast<size_t>(index.row())].offset = *seconds;
    list_->setSegments(source_, std::move(segments));
    return true;
}

int DanmakuSegmentModel::addAt(double videoTime) {
    if (!hasSource() || !std::isfinite(videoTime)) {
        return -1;
    }
    const DanmakuSource& source = list_->sources()[static_cast<size_t>(source_)];
    // Rounded to a tenth of a second and kept from going below zero: 754.26 becomes 754.3, and -2
    // becomes 0.
    const double time = std::max(0.0, std::round(videoTime * 10) / 10);
    std::vector<DanmakuSource::Segment> segments = source.segments;
    // A segment already starting at this time is left alone and its row returned, so adding twice
    // makes no duplicate.
    if (rowAt(segments, time) < 0) {
        segments.push_back({time, source.offsetAt(time)});
        list_->setSegments(source_, std::move(segments));
    }
    return rowAt(list_->sources()[static_cast<size_t>(source_)].segments, time);
}

int DanmakuSegmentModel::moveTo(int row, double videoTime) {
    if (row < 0 || row >= rowCount() || !std::isfinite(videoTime)) {
        return -1;
    }
    const double time = std::max(0.0, std::round(videoTime * 10) / 10);
    std::vector<DanmakuSource::Segment> segments = list_->sources()[static_cast<size_t>(source_)].segments;
    segments[static_cast<size_t>(row)].from = time;
    list_->setSegments(source_, std::move(segments));
    // The offset travels with its segment, but the row may change: with segments from 0, 60 and
    // 120, moving row 0 to 90 gives 60, 90, 120 and returns 1.
    return rowAt(list_->sources()[static_cast<size_t>(source_)].segments, time);
}

void DanmakuSegmentModel::remove(int row) {
    if (row < 0 || row >= rowCount()) {
        return;
    }
    std::vector<DanmakuSource::Segment> segments = list_->sources()[static_cast<size_t>(source_)].segments;
    segments.erase(segments.begin() + row);
    list_->setSegments(source_, std::move(segments));
}
