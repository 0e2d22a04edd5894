#pragma once

#include <QList>
#include <QString>

// Every key of the preferences store, written once: its name here and its member name in the
// preferences file. Get and Set take a PrefKey, so a misspelt key is a compile error instead of
// a new entry in the file.
#define REELMONT_PREF_KEYS(KEY)                                                                    \
    KEY(EulaAgree, "eula_agree")     /* the licence agreement was accepted */                      \
    KEY(AccessToken, "access_token") /* the service's tokens */                                    \
    KEY(RefreshToken, "refresh_token")                                                             \
    KEY(Name, "name")         /* the practice's name as the service gives it */                    \
    KEY(UserId, "userid")     /* the account's number, as text */                                  \
    KEY(Playlist, "playlist") /* the playlist text of the main window's list */                    \
    KEY(Autoplay, "autoplay") /* start playback when the main window opens */                      \
    KEY(WinTop, "winTop")     /* the main window's frame */                                        \
    KEY(WinLeft, "winLeft")                                                                        \
    KEY(WinWidth, "winWidth")                                                                      \
    KEY(WinHeight, "winHeight")                                                                    \
    KEY(OpeningHours, "opening_hours")     /* when the practice is open; none: always */           \
    KEY(TvCec, "tv_cec")                   /* switch the TV off and on with HDMI-CEC; none: off */ \
    KEY(FollowPlaylist, "follow_playlist") /* the cloud playlist this screen follows; none */

enum class PrefKey {
#define REELMONT_PREF_KEY_ENUMERATOR(key, name) key,
    REELMONT_PREF_KEYS(REELMONT_PREF_KEY_ENUMERATOR)
#undef REELMONT_PREF_KEY_ENUMERATOR
};

// The key's member name in the preferences file.
QString PrefKeyName(PrefKey key);
// Every key, in the order above.
QList<PrefKey> AllPrefKeys();
