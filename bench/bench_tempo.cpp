// bench-tempo: the frames a second and the processor time the window's loop
// takes at each tempo. A real TMovePlate on Qt's offscreen platform, its
// message loop running free for a few seconds at each setting (as designed,
// 60, 25, 10 and 2 frames a second), on an empty plate and on plates of
// random nodes made by Create Nodes. The CPU figure is the process's user and
// system time over the wall time, in percent of one core: a plate that is
// not due sleeps, so a slow tempo should cost little.
//
//     bench-tempo [--seconds S] [--nodes N,N,...]
#include "../facsSteer/moveplate.h"
#include "../platform/framepacer.h"
#include "../platform/rtl.h"
#include "options.h"

#include <QApplication>
#include <QTimer>

#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

double CpuSeconds()
{
    rusage use{};
    getrusage(RUSAGE_SELF, &use);
    return double(use.ru_utime.tv_sec + use.ru_stime.tv_sec) + double(use.ru_utime.tv_usec + use.ru_stime.tv_usec) / 1e6;
}

struct TResult {
    double FramesPerSecond, CpuPercent;
};

TResult Measure(QApplication& app, TMovePlate& window, int& frames, int32_t tempo, double seconds)
{
    window.SetTempo(tempo);
    Application.WakeIdle();
    // 0.3 s to settle into the tempo, then the measured stretch.
    QTimer::singleShot(300, &app, [&] { app.quit(); });
    app.exec();
    frames = 0;
    const double cpu = CpuSeconds();
    const auto begun = std::chrono::steady_clock::now();
    QTimer::singleShot(int(seconds * 1000), &app, [&] { app.quit(); });
    app.exec();
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - begun).count();
    return {frames / wall, 100.0 * (CpuSeconds() - cpu) / wall};
}

} // namespace

int main(int argc, char** argv)
{
    double seconds = 3;
    std::vector<int> plates = {0, 40, 1000};
    bool ownPlates = false;
    TOptions options("bench-tempo", "[--seconds S] [--nodes N]...",
                     "Runs the window's loop at each tempo (max, 60, 25, 10, 2) on fixed plates and\n"
                     "prints the frames a second and the processor time, in percent of one core.\n",
                     PLATE_VERSION);
    options.Numbers("--seconds", {{"S", 1, 600}}, "seconds a setting (default 3)",
                    [&](const std::vector<int32_t>& v) { seconds = v[0]; });
    options.Numbers("--nodes", {{"N", 0, TPlate::MaxNodes}}, "a plate of N nodes; may be given again (default 0, 40, 1000)",
                    [&](const std::vector<int32_t>& v) {
                        if (!ownPlates)
                            plates.clear();
                        ownPlates = true;
                        plates.push_back(v[0]);
                    });
    if (const int status = options.Parse(argc, argv); status != TOptions::GoOn)
        return status;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    EnsureRuntimeDir();
    QApplication app(argc, argv);
    std::printf("bench-tempo: the window's loop, %.1f s a setting; frames a second / CPU %% of one core\n\n", seconds);
    std::printf("| nodes | max | 60 | 25 | 10 | 2 |\n|---:|---|---|---|---|---|\n");
    for (const int nodes : plates) {
        RandomState = 0;
        TMovePlate window;
        int frames = 0;
        const auto frame = window.ApplicationEvents1->OnIdle;
        window.ApplicationEvents1->OnIdle = [&](QObject* sender, bool& done) {
            ++frames;
            frame(sender, done);
        };
        window.show();
        if (nodes > 0) {
            window.Edi_NrRed->setText(QString::number(nodes));
            window.Button_CreateClick(window.Button_Create);
        }
        std::printf("| %d |", nodes);
        for (const int32_t tempo : TFramePacer::Round) {
            const TResult r = Measure(app, window, frames, tempo, seconds);
            std::printf(" %.1f / %.0f %% |", r.FramesPerSecond, r.CpuPercent);
            std::fflush(stdout);
        }
        std::printf("\n");
    }
    return 0;
}
