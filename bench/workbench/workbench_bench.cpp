// Workbench's main window: how soon it paints and how much memory it holds beside a bare Qt program that
// loads the same twelve layer pictures, and how fast the key-function menu opens and the layers switch.

#include "bench/support/filled_settings.h"
#include "bench/support/program_runs.h"
#include "common/settings/program_settings.h"
#include "platform/bus/bus_local.h"
#include "platform/keys/key_layout.h"
#include "platform/loop/loop_qt.h"
#include "platform/registry/registry.h"
#include "platform/shell/shell.h"
#include "workbench/controls/bitmap_btn.h"
#include "workbench/controls/bitmap_btn2.h"
#include "workbench/controls/bmp_menu.h"
#include "workbench/dialogs/skin_text_source.h"
#include "workbench/main/tarn_setting_dlg.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QMouseEvent>
#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <vector>

namespace vexa {
namespace {

struct Started {
    double msToPaint = 0;
    double residentKiB = 0;
};

// Starts the program, waits for the line it writes at its first paint, notes the time and its memory,
// and ends it.
Started startToFirstPaint(const char* program, const QByteArray& paintedLine) {
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    QElapsedTimer clock;
    clock.start();
    process.start(QString::fromUtf8(program), {});
    QByteArray output;
    Started started;
    while (process.waitForReadyRead(30000)) {
        output += process.readAll();
        if (output.contains(paintedLine)) {
            started.msToPaint = static_cast<double>(clock.nsecsElapsed()) / 1e6;
            started.residentKiB = bench::residentKiB(process.processId());
            break;
        }
    }
    process.kill();
    process.waitForFinished();
    return started;
}

double median(std::vector<double> values) {
    std::nth_element(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(values.size() / 2), values.end());
    return values[values.size() / 2];
}

// Both programs in turn on each iteration, so that they meet the same machine. On a machine shared with
// other work one slow start moves the ratio of the sums; the median of the rounds' ratios does not.
void BM_StartToFirstPaint(benchmark::State& state) {
    Started workbench;
    Started bare;
    std::vector<double> ratios;
    for (auto _ : state) {
        const Started w = startToFirstPaint(WORKBENCH_PATH, "main window painted");
        const Started b = startToFirstPaint(BARE_PATH, "painted");
        if (w.msToPaint == 0 || b.msToPaint == 0) {
            state.SkipWithError("a program did not paint");
            return;
        }
        ratios.push_back(w.msToPaint / b.msToPaint);
        workbench.msToPaint += w.msToPaint;
        bare.msToPaint += b.msToPaint;
        workbench.residentKiB = w.residentKiB;
        bare.residentKiB = b.residentKiB;
        state.SetIterationTime((w.msToPaint + b.msToPaint) / 1e3);
    }
    const auto n = static_cast<double>(state.iterations());
    state.counters["workbench_ms"] = workbench.msToPaint / n;
    state.counters["bare_ms"] = bare.msToPaint / n;
    state.counters["ratio"] = workbench.msToPaint / bare.msToPaint;
    state.counters["ratio_median"] = median(ratios);
    state.counters["goal_ratio"] = 0.45;
    state.counters["workbench_rss_KiB"] = workbench.residentKiB;
    state.counters["bare_rss_KiB"] = bare.residentKiB;
    state.counters["rss_ratio"] = workbench.residentKiB / bare.residentKiB;
    state.counters["goal_rss_ratio"] = 1.0;
}
BENCHMARK(BM_StartToFirstPaint)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(15);

// The main window as Workbench shows it, on a bus and a store of its own.
class ShownWindow {
public:
    ShownWindow()
        : m_store(platform::Registry::open(platform::userRegistryPath(), platform::Root::CurrentUser,
                                           platform::Access::ReadWrite)),
          m_settings(*m_store), m_bus(m_loop),
          m_shell(platform::createShellRecorder([] { return 0; }, [](const std::string&) {})),
          m_keyNames(platform::createUsKeyLayout()),
          m_window(MainWindowParts{m_bus, m_settings, *m_shell, languageFileTexts(), {}, *m_keyNames, {}, {}}) {
        m_window.show();
        settle();
    }

    CTarnSettingDlg& window() { return m_window; }

    static void settle() {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }

    static void click(QWidget* widget, QPoint at) {
        QMouseEvent press(QEvent::MouseButtonPress, at, widget->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                          Qt::NoModifier);
        QMouseEvent release(QEvent::MouseButtonRelease, at, widget->mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
                            Qt::NoModifier);
        QCoreApplication::sendEvent(widget, &press);
        QCoreApplication::sendEvent(widget, &release);
    }

private:
    platform::QtLoop m_loop;
    std::unique_ptr<platform::Registry> m_store;
    ProgramSettings m_settings;
    platform::LocalBus m_bus;
    std::unique_ptr<platform::Shell> m_shell;
    std::unique_ptr<platform::KeyLayout> m_keyNames;
    CTarnSettingDlg m_window;
};

// From the click on a key to the menu on screen; a click on the background closes it between runs.
void BM_OpenKeyMenu(benchmark::State& state) {
    ShownWindow shown;
    CTarnSettingDlg& window = shown.window();
    QWidget* key = window.keyboard().keyButton(20);
    for (auto _ : state) {
        ShownWindow::click(key, key->rect().center());
        for (const CBmpMenu* menu = window.keyMenu(); menu == nullptr || menu->isHidden(); menu = window.keyMenu()) {
            ShownWindow::settle();
        }
        state.PauseTiming();
        ShownWindow::click(&window, QPoint(600, 610));
        ShownWindow::settle();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_OpenKeyMenu)->Unit(benchmark::kMillisecond)->Repetitions(5);

// A click on the next layer's button until that layer is drawn.
void BM_SwitchLayer(benchmark::State& state) {
    ShownWindow shown;
    CTarnSettingDlg& window = shown.window();
    const Command layers[] = {Command::Layer1, Command::Layer2, Command::Layer3};
    int next = 1;
    for (auto _ : state) {
        QWidget* button = window.commands().button(layers[next]);
        ShownWindow::click(button, button->rect().center());
        ShownWindow::settle();
        window.repaint();
        next = (next + 1) % 3;
    }
}
BENCHMARK(BM_SwitchLayer)->Unit(benchmark::kMillisecond)->Repetitions(5);

} // namespace
} // namespace vexa

int main(int argc, char** argv) {
    // A session of the benchmark's own: a runtime folder for the single-instance lock and a filled store
    // that is not the user's.
    const QTemporaryDir session;
    vexa::bench::useOwnSession(session);
    // The main window measured in process draws from the build's data folder.
    setenv("VEXA_PREFIX", VEXA_BUILD_ROOT, 1);
    QApplication application(argc, argv);
    vexa::bench::saveFilledSettings();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
