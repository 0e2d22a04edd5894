// Downloads a set of service videos from the local stand-in with the program's download step
// and prints the time and the memory it took, next to curl fetching the same files in parallel.
// usage: bench_download [FILES [MEGABYTES]]   (default: 8 files of 50 MB)
#include "base/Prefs.h"
#include "base/ServiceSettings.h"
#include "net/ServiceRequest.h"
#include "playback/ContentDownloads.h"
#include "playlist/PlaylistModel.h"
#include "support/DemoService.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdio>

namespace {
// Returns this process's VmRSS in KiB, or 0 when the status file or the field is missing. value(0)
// yields an empty array, and so 0, if the field has no number after it.
qint64 residentKiB() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    return 0;
}

// Decimal megabytes per second. For example, 400,000,000 bytes in 2,000 ms gives 400 / 2.0 = 200
// MB/s. A time of zero or less gives 0 instead of dividing by it.
double megabytesPerSecond(qint64 bytes, qint64 ms) {
    return ms > 0 ? double(bytes) / 1e6 / (double(ms) / 1000.0) : 0.0;
}
} // namespace

int main(int argc, char* argv[]) {
    // A world of its own: the stand-in's settings go into this HOME.
    QTemporaryDir home;
    qputenv("HOME", home.path().toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", (home.path() + "/.config").toLocal8Bit());
    qputenv("XDG_DATA_HOME", (home.path() + "/.local/share").toLocal8Bit());
    qputenv("TMPDIR", home.path().toLocal8Bit());
    QCoreApplication app(argc, argv);
    // A non-numeric argument reads as 0.
    const int files = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 8;
    const int megabytes = argc > 2 ? QString::fromLocal8Bit(argv[2]).toInt() : 50;

    DemoService service;
    if (!service.start(home.path())) {
        std::fprintf(stderr, "stand-in: %s\n", qPrintable(service.errorString()));
        return 1;
    }
    QString access, refresh;
    if (!service.signIn(&access, &refresh)) {
        std::fprintf(stderr, "sign-in failed\n");
        return 1;
    }
    TestPrefs::Fresh();
    TestPrefs::Store().Set(PrefKey::AccessToken, access);
    // The reply's body is appended unchanged to every video URL below.
    const DemoService::Reply sas = service.request(
        "GET", QStringLiteral("/api/sas-token"), {},
        {{"Accept", "application/json"}, {"Authorization", "Bearer " + access.toUtf8()}});
    if (sas.status != 200) {
        std::fprintf(stderr, "no shared-access token\n");
        return 1;
    }

    // Distinct slugs of about the same size; the stand-in makes each once.
    QStringList slugs;
    QStringList urls;
    for (int i = 0; i < files; ++i) {
        // Adding i makes each slug different. With the defaults these are bench-50mb through
        // bench-57mb.
        slugs << QStringLiteral("bench-%1mb").arg(megabytes + i);
        urls << service.baseUrl().toString() + "/zunotv/education/1080p/" + slugs.last() + ".mp4" +
                    QString::fromUtf8(sas.body);
    }
    // GNU time reports each curl's own peak (a forked child's figures would include ours).
    const bool timed = QFileInfo::exists(QStringLiteral("/usr/bin/time"));
    qint64 curlPeakKiB = 0;
    // Starts every curl at once, then waits for each in turn. The result is true only if all of
    // them exited normally with code 0. Under /usr/bin/time, -f %M writes each curl's maximum
    // resident size in KiB to a .time file beside its download, and the largest of these is kept.
    auto curlAll = [&](const QString& folder) {
        QList<QProcess*> running;
        for (int i = 0; i < files; ++i) {
            auto* curl = new QProcess;
            QStringList args{"-sS",      "--fail",
                             "--cacert", service.caFile(),
                             "-o",       folder + "/" + slugs[i] + ".mp4",
                             urls[i]};
            if (timed) {
                args =
                    QStringList{"-f", "%M", "-o", folder + "/" + slugs[i] + ".time", "curl"} + args;
                curl->start(QStringLiteral("/usr/bin/time"), args);
            } else {
                curl->start(QStringLiteral("curl"), args);
            }
            running << curl;
        }
        bool ok = true;
        // Reset on each call, so the printed figure comes from the last run only.
        curlPeakKiB = 0;
        for (int i = 0; i < files; ++i) {
            QProcess* curl = running[i];
            curl->waitForFinished(-1);
            ok = ok && curl->exitStatus() == QProcess::NormalExit && curl->exitCode() == 0;
            delete curl;
            QFile peakFile(folder + "/" + slugs[i] + ".time");
            if (peakFile.open(QIODevice::ReadOnly))
                curlPeakKiB = std::max(curlPeakKiB, peakFile.readAll().trimmed().toLongLong());
        }
        return ok;
    };

    QTemporaryDir warm(home.path() + "/warm-XXXXXX");
    std::printf("Preparing %d files of %d+ MiB on the stand-in...\n", files, megabytes);
    std::fflush(stdout);
    if (!curlAll(warm.path())) {
        std::fprintf(stderr, "curl could not fetch the files\n");
        return 1;
    }
    qint64 totalBytes = 0;
    for (const QString& slug : slugs)
        totalBytes += QFileInfo(warm.path() + "/" + slug + ".mp4").size();

    // The program's download step.
    PlaylistModel playlist;
    for (const QString& slug : slugs)
        playlist.AddSegment({"1", slug, "", slug, "100"});
    QTemporaryDir content(home.path() + "/content-XXXXXX");
    ContentDownloads downloads(service.context());
    // The baseline is read before the download step starts. The 10 ms timer raises peak only while
    // the event loop runs. One more reading after the loop catches a peak that fell between
    // samples.
    const qint64 before = residentKiB();
    qint64 peak = before;
    QTimer sampler;
    QObject::connect(&sampler, &QTimer::timeout, [&] { peak = std::max(peak, residentKiB()); });
    sampler.start(10);
    bool failed = false;
    QElapsedTimer clock;
    // The first failure reports its reason, marks the run failed and ends the event loop.
    QObject::connect(&downloads, &ContentDownloads::Failed, [&](const QString& reason) {
        std::fprintf(stderr, "download failed: %s\n", qPrintable(reason));
        failed = true;
        app.quit();
    });
    QObject::connect(&downloads, &ContentDownloads::DownloadFinished, [&] {
        // Quits once every started download has finished.
        if (downloads.FinishedCount() == downloads.StartedCount())
            app.quit();
    });
    // The clock starts before Start, so the whole download step is timed, and the signals above
    // are connected before any of them can fire.
    clock.start();
    downloads.Start(playlist, content.path(), false);
    app.exec();
    const qint64 ours = clock.elapsed();
    sampler.stop();
    peak = std::max(peak, residentKiB());
    if (failed)
        return 1;
    qint64 received = 0;
    for (const QString& slug : slugs)
        received += QFileInfo(content.path() + "/" + slug + ".mp4").size();
    // Any size difference from the first curl run counts as a failure, so a short or extra byte
    // stops the run before anything is printed.
    if (received != totalBytes) {
        std::fprintf(stderr, "received %lld bytes, expected %lld\n", received, totalBytes);
        return 1;
    }

    // curl, the same files in parallel, into a fresh folder.
    QTemporaryDir other(home.path() + "/curl-XXXXXX");
    clock.restart();
    if (!curlAll(other.path()))
        return 1;
    const qint64 theirs = clock.elapsed();

    std::printf("%d files, %.1f MB in all, over HTTPS on loopback\n", files, totalBytes / 1e6);
    // The figure in parentheses is growth over the baseline. For example, a baseline of 40000 KiB
    // and a peak of 52000 KiB prints +12000 KiB.
    std::printf("  Reelmont download step: %6lld ms  %7.1f MB/s  resident %lld -> peak %lld KiB "
                "(+%lld KiB)\n",
                ours, megabytesPerSecond(totalBytes, ours), before, peak, peak - before);
    // Without /usr/bin/time no per-curl peak can be read, so the line says so instead of printing
    // 0.
    std::printf("  curl x%d in parallel:    %6lld ms  %7.1f MB/s  peak of each curl %s KiB\n",
                files, theirs, megabytesPerSecond(totalBytes, theirs),
                timed ? qPrintable(QString::number(curlPeakKiB)) : "(no /usr/bin/time)");
    return 0;
}
