// Prints how long a large playlist takes to load from text and to turn back into text.
#include "playlist/PlaylistModel.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <cstdio>

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    // A non-numeric argument gives 0 rows and so an empty playlist.
    const int rows = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 10000;

    QStringList lines;
    for (int i = 0; i < rows; ++i) {
        // Every row has twelve tab-separated cells, and the first three kinds leave their last
        // seven empty. The check at the end expects PlaylistText to give this exact text back.
        switch (i % 4) {
        case 0:
            lines << QStringLiteral("0\tfile:///home/practice/Videos/Clip%20%1.mp4\t\tClip "
                                    "%1.mp4\t100\t\t\t\t\t\t\t")
                         .arg(i);
            break;
        case 1:
            lines << QStringLiteral(
                         "1\tbrushing-basics-%1-en\t\tBrushing Basics %1\t100\t\t\t\t\t\t\t")
                         .arg(i);
            break;
        case 2:
            // i % 10 leaves only ten distinct ids, so rows repeat them: rows 2 and 22 both end in
            // 2.
            lines << QStringLiteral("2\tdQw4w9WgXc%1\t\tA YouTube video %1\t80\t\t\t\t\t\t\t")
                         .arg(i % 10);
            break;
        default:
            lines << QStringLiteral("3\twhitening-offer-%1\t\tWhitening & Co "
                                    "%1\t100\t2\t1450\t620\t300\t#000000\t#FFFFFF\tWIFI:T:WPA;S:"
                                    "Guest;P:secret;;")
                         .arg(i);
        }
    }
    const QString text = lines.join(QLatin1Char('\n'));

    PlaylistModel model;
    const int repeats = 20;
    QElapsedTimer timer;
    timer.start();
    for (int r = 0; r < repeats; ++r)
        model.LoadPlaylistText(text);
    // The average of one load: the total nanoseconds, divided by 1e6 and by 20.
    const double loadMs = double(timer.nsecsElapsed()) / 1e6 / repeats;

    timer.restart();
    QString back;
    for (int r = 0; r < repeats; ++r)
        back = model.PlaylistText();
    const double saveMs = double(timer.nsecsElapsed()) / 1e6 / repeats;

    // A QString holds two-byte UTF-16 units, so 100,000 characters print as 195.3 KiB.
    std::printf("rows: %d, text: %.1f KiB\n", model.RowCount(), text.size() * 2 / 1024.0);
    std::printf("LoadPlaylistText: %.2f ms\n", loadMs);
    std::printf("PlaylistText:     %.2f ms\n", saveMs);
    std::printf("round trip identical: %s\n", back == text ? "yes" : "NO");
    // Exits 1 when the text does not come back identical.
    return back == text ? 0 : 1;
}
