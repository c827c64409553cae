// Drives the batch window as a user would, for bench/run: the folder given is
// added (and planned at once), then Start, to the end of the work. Prints the
// seconds of the plan and of the work; the exit status says whether the
// summary counted a failure.
#include "BatchWindow.h"

#include <QApplication>
#include <QElapsedTimer>

#include <cstdio>

namespace {

// No dialog opens in a bench: a question or an error is a failure of the run.
class TNoDialogs final : public twinlace::TDesktop {
public:
    void ShowMessage(QWidget*, const QString& text) override { Fail(text); }
    void ShowError(QWidget*, const QString& text) override { Fail(text); }
    bool Execute(QWidget*, twinlace::TFileDialog&) override { return Fail(QStringLiteral("a dialog opened")); }
    bool Ask(QWidget*, const QString& question) override { return Fail(question); }
    void OpenUrl(const QUrl&) override {}

private:
    static bool Fail(const QString& text) {
        std::fprintf(stderr, "batch-window-driver: %s\n", qPrintable(text));
        QApplication::exit(2);
        return false;
    }
};

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fputs("Usage: batch-window-driver FOLDER\n", stderr);
        return 2;
    }
    QApplication application(argc, argv);
    TNoDialogs desktop;
    twinlace::TBatchWindow window(desktop);
    window.show();
    QElapsedTimer clock;
    bool planned = false;
    QObject::connect(&window, &twinlace::TBatchWindow::RunEnded, [&] {
        const double seconds = static_cast<double>(clock.restart()) / 1000;
        std::printf("%s %.3f s: %s\n", planned ? "work" : "plan", seconds, qPrintable(window.StatusLabel.text()));
        if (planned) return QApplication::exit(window.StatusLabel.text().contains(QStringLiteral(" 0 failed")) ? 0 : 1);
        planned = true;
        window.StartClick();
    });
    clock.start();
    window.AddPaths({QString::fromLocal8Bit(argv[1])});
    return QApplication::exec();
}
