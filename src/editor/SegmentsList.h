#pragma once

#include <QTableView>

class PlaylistModel;

// The playlist list of the main window: a view over the segment rows.
class SegmentsList : public QTableView {
    Q_OBJECT
public:
    explicit SegmentsList(QWidget* parent = nullptr);
    PlaylistModel* playlist() const { return mPlaylist; }

private:
    PlaylistModel* mPlaylist;
};
