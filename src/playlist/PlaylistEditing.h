#pragma once

#include <QString>
#include <QStringList>

#include "playlist/Segment.h"

// The playlist as the choosers and the cloud playlist manager see it: what they read and change,
// and nothing of the window that shows it. The playlist document implements it; a chooser is
// handed one by the launcher that opens it.
class PlaylistEditing {
public:
    virtual ~PlaylistEditing() = default;

    // Appends a row and makes it the selected row; returns its index.
    virtual int AppendSegment(const Segment& segment) = 0;
    // Replaces every row by the rows of the playlist text `text`, then drops the empty rows.
    virtual void ReplacePlaylist(const QString& text) = 0;
    // The rows as playlist text (cells joined by tabs, rows by line feeds).
    virtual QString PlaylistText() const = 0;
    virtual int RowCount() const = 0;
    // Writes one cell of the selected row (a QR dialog fills the row just added); nothing when
    // no row is selected.
    virtual void SetSelectedCell(int column, const QString& text) = 0;
    // One cell of the selected row; empty when no row is selected.
    virtual QString SelectedCell(int column) const = 0;
    // Changes one cell of the selected row later on, as a change of its own that can be undone
    // (named `what` in the Edit menu); nothing when no row is selected.
    virtual void EditSelectedCell(int column, const QString& text, const QString& what) = 0;
};
