#pragma once

#include "app/SharedWindow.h"

#include <QMainWindow>

class SegmentsList;

class MainWindow : public QMainWindow, public SharedWindow<MainWindow> {
    Q_OBJECT
public:
    MainWindow();
    SegmentsList* segmentsList() const { return mSegmentsList; }

private:
    SegmentsList* mSegmentsList;
};
