/*
 * Starts from the designed places, moves the bottom-anchored controls by the height, then splits
 * the width right of the playlist's left edge between the playlist and the preview and places the
 * other controls from those two.
 */
#include "editor/MainLayout.h"

MainLayout MainLayout::Compute(int width, int height) {
    MainLayout l;
    // Designed places in the 1200 by 600 window; the steps below move and size them.
    l.SegmentsList = QRect(267, 44, 376, 536);
    l.PreviewBox = QRect(854, 44, 325, 182);
    l.HelpCenterLabel = QRect(1037, 11, 142, 30);
    l.newVolumeLabel = QRect(912, 252, 156, 28);
    l.VolumeSlider = QRect(1080, 258, 100, 23);
    l.newPlayButton = QRect(496, 11, 147, 28);
    l.PreviewLabel = QRect(655, 11, 169, 30);
    l.PlayButtonImage = QRect(984, 103, 64, 64);
    l.VersionLabel = QRect(18, 578, 180, 20);
    l.UpdateIcon = QRect(16, 488, 32, 32);
    l.UpdateLabel = QRect(16, 521, 234, 20);
    l.UpdateButton = QRect(16, 547, 100, 21);

    // Bottom anchors keep their distance to the bottom edge.
    l.SegmentsList.setHeight(height - (DesignHeight - 536 - 44) - 44);
    // Top is height minus 22: 578 at 600, 678 at 700.
    l.VersionLabel.moveTop(height - (DesignHeight - 578));
    l.UpdateIcon.moveTop(height - (DesignHeight - 488));
    l.UpdateLabel.moveTop(height - (DesignHeight - 521));
    l.UpdateButton.moveTop(height - (DesignHeight - 547));

    // Integer arithmetic cuts toward zero, as every step must.
    l.SegmentsList.setWidth((width - l.SegmentsList.left()) / 2 - 30);
    l.PreviewBox.setWidth((width - l.SegmentsList.left()) / 2 - 30);
    l.PreviewBox.moveLeft(l.SegmentsList.left() + l.SegmentsList.width() + 30);
    // Right-aligns the help label with the preview's right edge.
    l.HelpCenterLabel.moveLeft(l.PreviewBox.left() + l.PreviewBox.width() -
                               l.HelpCenterLabel.width());
    // 436 * 0.59 = 257.24, truncated to 257.
    l.PreviewBox.setHeight(int(l.PreviewBox.width() * 0.59));
    l.newVolumeLabel.moveTop(l.PreviewBox.top() + l.PreviewBox.height() + 2);
    l.newVolumeLabel.moveLeft(l.PreviewBox.left());
    l.VolumeSlider.moveTop(l.PreviewBox.top() + l.PreviewBox.height() + 10);
    // The slider starts 60 pixels before the label's right edge: 733 + 156 - 60 = 829.
    l.VolumeSlider.moveLeft(l.newVolumeLabel.left() + l.newVolumeLabel.width() - 60);
    l.newPlayButton.moveLeft(l.SegmentsList.left() + l.SegmentsList.width() -
                             l.newPlayButton.width());
    l.PreviewLabel.moveLeft(l.PreviewBox.left());
    // Centres the 64 by 64 image: left 436 / 2 - 32 + 733 = 919, top 257 / 2 - 32 + 44 = 140.
    l.PlayButtonImage.moveLeft(l.PreviewBox.width() / 2 - 32 + l.PreviewBox.left());
    l.PlayButtonImage.moveTop(l.PreviewBox.height() / 2 - 32 + l.PreviewBox.top());
    return l;
}
