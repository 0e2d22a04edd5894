#pragma once

#include <QRect>

// Where the main window's resizable controls go for a given content size. Positions are in the
// window's content coordinates; everything not listed here keeps its place or its anchors.
struct MainLayout {
    QRect SegmentsList;
    QRect PreviewBox;
    QRect HelpCenterLabel;
    QRect newVolumeLabel;
    QRect VolumeSlider;
    QRect newPlayButton;
    QRect PreviewLabel;
    QRect PlayButtonImage;
    QRect VersionLabel;
    QRect UpdateIcon;
    QRect UpdateLabel;
    QRect UpdateButton;

    // The designed content size; the window never gets smaller.
    static constexpr int DesignWidth = 1200;
    static constexpr int DesignHeight = 600;

    static MainLayout Compute(int width, int height);
};
