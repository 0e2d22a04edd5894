#include "editor/SegmentsList.h"

#include "editor/PlaylistModel.h"

SegmentsList::SegmentsList(QWidget* parent)
    : QTableView(parent), mPlaylist(new PlaylistModel(this)) {
    setObjectName(QStringLiteral("SegmentsList"));
    setModel(mPlaylist);
}
