#pragma once

#include <QList>
#include <QString>

// Every key of the preferences store. Get and Set take one of these, so a misspelt key is a
// compile error instead of a new entry in the file; PrefKeyName is the one place a key's text
// is written.
enum class PrefKey {
    EulaAgree,    // "eula_agree": the licence agreement was accepted
    AccessToken,  // "access_token"
    RefreshToken, // "refresh_token"
    Name,         // "name": the practice's name as the service gives it
    UserId,       // "userid": the account's number, as text
    Playlist,     // "playlist": the playlist text of the main window's list
    Autoplay,     // "autoplay": start playback when the main window opens
    WinTop,       // "winTop", "winLeft", "winWidth", "winHeight": the main window's frame
    WinLeft,
    WinWidth,
    WinHeight,
};

// The key's member name in the preferences file.
QString PrefKeyName(PrefKey key);
// Every key, in the order above.
QList<PrefKey> AllPrefKeys();
