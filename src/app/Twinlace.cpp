// Start-up: the application, its windows, the files it was opened with, the event loop.
#include "BatchWindow.h"
#include "BuildSettings.h"
#include "HintTiming.h"
#include "MainForm.h"
#include "QtDesktop.h"
#include "QuitSignals.h"

#include <QApplication>
#include <QFileInfo>
#include <QIcon>
#include <QSize>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string_view>

namespace {

constexpr const char* HelpText =
    "Usage: twinlace [FILE...]\n"
    "       twinlace --batch [PATH...]\n"
    "Opens the Twinlace window, which interleaves a left and a right mono WAV file\n"
    "into one stereo WAV file. Files named here arrive as a drop: NAME.L.wav and\n"
    "NAME.R.wav are combined at once into NAME.stereo.wav. Ctrl+B in it opens the\n"
    "batch window, which combines every pair and stem set of folders, or splits\n"
    "interleaved files, with a table of what happens to each; --batch, or a folder\n"
    "named here, opens it at once with those paths. For scripts, see twinlace-cli.\n"
    "\n"
    "  --batch    open the batch window with the folders and files named\n"
    "  --help     show this help and exit\n"
    "  --version  show the version and exit\n";

// --help and --version are answered before the window starts, so they work
// without a display. Any other argument is a file to open.
bool AnsweredWithoutWindow(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
        if (argument == "--help") {
            std::fputs(HelpText, stdout);
            return true;
        }
        if (argument == "--version") {
            std::printf("twinlace %s\n", twinlace::FileVersion);
            return true;
        }
    }
    return false;
}

// The icon in every size the desktop asks for, as PNG: no image plugin needed.
QIcon WindowIcon() {
    QIcon icon;
    for (int size : {16, 24, 32, 48, 64, 128, 256})
        icon.addFile(QStringLiteral(":/icons/twinlace-%1.png").arg(size), QSize(size, size));
    return icon;
}

}  // namespace

int main(int argc, char** argv) {
    if (AnsweredWithoutWindow(argc, argv)) return 0;
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Twinlace"));
    QApplication::setApplicationVersion(QString::fromUtf8(twinlace::FileVersion));
    QApplication::setDesktopFileName(QStringLiteral("twinlace"));
    QApplication::setWindowIcon(WindowIcon());
    QApplication::setStyle(new twinlace::THintTimingStyle);

    twinlace::TQtDesktop desktop;
    twinlace::TForm1 Form1(desktop);
    std::unique_ptr<twinlace::TBatchWindow> batchWindow;  // made when first asked for
    // The program ends once neither window is open.
    const auto quitWhenNoneOpen = [&] {
        QTimer::singleShot(0, &application, [&] {
            if (!Form1.isVisible() && !(batchWindow && batchWindow->isVisible())) QApplication::quit();
        });
    };
    const auto showBatchWindow = [&](const QStringList& paths, bool split) {
        if (!batchWindow) {
            batchWindow = std::make_unique<twinlace::TBatchWindow>(desktop);
            QObject::connect(batchWindow.get(), &twinlace::TBatchWindow::Closed, &application, quitWhenNoneOpen);
        }
        batchWindow->show();
        batchWindow->raise();
        batchWindow->activateWindow();
        if (!paths.isEmpty()) batchWindow->AddPaths(paths, split);
    };
    QObject::connect(&Form1, &twinlace::TForm1::Closed, &application, quitWhenNoneOpen);
    QObject::connect(&Form1, &twinlace::TForm1::BatchWindowAsked, &application, showBatchWindow);
    // A logout or `kill` closes the windows as their close buttons do: work
    // under way stops at its next block and removes what it made first.
    twinlace::TQuitSignals quitSignals;
    QObject::connect(&quitSignals, &twinlace::TQuitSignals::Arrived, &Form1, [&] {
        Form1.close();
        if (batchWindow) batchWindow->close();
    });
    QStringList arguments = QApplication::arguments().mid(1);
    const bool batchAsked = arguments.removeAll(QStringLiteral("--batch")) > 0;
    // "Open with Twinlace" of a folder: a folder holds a batch, never a pair.
    const bool folders = std::any_of(arguments.cbegin(), arguments.cend(), [](const QString& path) { return QFileInfo(path).isDir(); });
    if (batchAsked || folders) {
        showBatchWindow(arguments, false);
    } else {
        Form1.show();
        // "Open with Twinlace": files named on the command line arrive as a drop.
        Form1.OpenFiles(arguments);
    }
    const int status = QApplication::exec();
    // Ended by a signal: the status says which, as the shell's would.
    return quitSignals.Received() != 0 ? 128 + quitSignals.Received() : status;
}
