#pragma once

#include "playback/MovieContainer.h"

// Plays one movie file from the local disk, in the playback window or as the main window's
// preview.
class FileContainer : public MovieContainer {
    Q_OBJECT
public:
    explicit FileContainer(QWidget* parent = nullptr);
    ~FileContainer() override;

    // The movie's location as the segment's Source holds it: a "file" URL.
    QString FilePath() const { return mFilePath; }
    void SetFilePath(const QString& path) { mFilePath = path; }

protected:
    Outcome<void> Tick() override;
    void FindMovie() override;

private:
    Outcome<void> FirstTick();
    // The movie file that FilePath names, following links; empty when there is none.
    QString ResolvedFile() const;
    // The missing-file alert of a preview.
    void ShowMissingFileAlert();

    QString mFilePath;
};
