#pragma once

#include <QObject>
#include <QString>

// What the main window asks of the program that opens it: the playlist document handed over to
// the program and waiting to be opened, and the page of a newer version once one is found. The
// application object answers; the opener hands it to the window.
class MainWindowHost : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // The document waiting for the main window; TakeFileToOpen empties the slot.
    virtual QString FileToOpen() const = 0;
    virtual QString TakeFileToOpen() = 0;
    virtual QString updateURL() const = 0;
    virtual void SetUpdateURL(const QString& url) = 0;

signals:
    // A document was handed over (FileToOpen holds it now).
    void FileToOpenChanged(const QString& path);
};
