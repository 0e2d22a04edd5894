// Prints how long the playlist list takes to load 5,000 rows and to paint a screenful of them,
// and what a selection change (which stores the whole playlist) costs at that size.
#include "base/FileTypes.h"
#include "base/Prefs.h"
#include "editor/SegmentsList.h"
#include "playlist/PlaylistDocument.h"
#include "playlist/PlaylistModel.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QScrollBar>
#include <QTemporaryDir>
#include <cstdio>

namespace {
QString playlistText(int rows, const QString& folder) {
    QStringList lines;
    for (int i = 0; i < rows; ++i) {
        switch (i % 4) {
        case 0: // half of the movie files exist, half are painted red
            lines << QStringLiteral("0\tfile://%1/Clip%20%2.mp4\t\tClip %2.mp4\t100")
                         .arg(i % 8 == 0 ? folder : QStringLiteral("/gone"))
                         .arg(i);
            break;
        case 1:
            lines << QStringLiteral("1\tbrushing-basics-%1-en\t\tBrushing Basics %1\t100").arg(i);
            break;
        case 2:
            lines << QStringLiteral("2\tdQw4w9WgXcQ\t\tA YouTube video %1\t80").arg(i);
            break;
        default:
            lines << QStringLiteral("3\twhitening-offer-%1\t\tWhitening %1\t100\t2\t1450\t620\t300"
                                    "\t#000000\t#FFFFFF\tWIFI:T:WPA;S:Guest;P:secret;;")
                         .arg(i);
        }
    }
    return lines.join(QLatin1Char('\n'));
}

double ms(const QElapsedTimer& t) {
    return t.nsecsElapsed() / 1e6;
}
} // namespace

int main(int argc, char* argv[]) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    FileTypes::Register();
    // The playlist is stored on every change of selection, in memory only.
    Prefs prefs(QStringLiteral("ReelmontBench"));
    const int rows = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 5000;
    QTemporaryDir dir;
    const QString text = playlistText(rows, dir.path());

    PlaylistDocument document(prefs);
    SegmentsList list(&document);
    list.resize(436, 536); // the list at the design size of the window
    list.show();
    QApplication::processEvents();

    const int repeats = 20;
    double load = 0, firstPaint = 0, paint = 0, scrolledPaint = 0, select = 0;
    for (int i = 0; i < repeats; ++i) {
        QElapsedTimer t;
        t.start();
        document.Playlist()->LoadPlaylistText(text);
        load += ms(t);

        t.restart();
        list.viewport()->grab();
        firstPaint += ms(t);

        t.restart();
        list.viewport()->grab();
        paint += ms(t);

        list.verticalScrollBar()->setValue(list.verticalScrollBar()->maximum() / 2);
        t.restart();
        list.viewport()->grab();
        scrolledPaint += ms(t);
        list.verticalScrollBar()->setValue(0);

        t.restart();
        document.SelectRow(i * 7 % rows);
        select += ms(t);
    }
    std::printf("rows: %d (list 436 x 536, %d rows visible), averages of %d runs\n", rows,
                536 / 48 + 1, repeats);
    std::printf("load playlist text into the list: %8.2f ms\n", load / repeats);
    std::printf("first paint after loading:        %8.2f ms\n", firstPaint / repeats);
    std::printf("repaint of a screenful:           %8.2f ms\n", paint / repeats);
    std::printf("paint after scrolling to middle:  %8.2f ms\n", scrolledPaint / repeats);
    std::printf("select a row (stores playlist):   %8.2f ms\n", select / repeats);
    return 0;
}
