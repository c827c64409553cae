// Start-up: the application, its one window, the files it was opened with, the event loop.
#include "BuildSettings.h"
#include "HintTiming.h"
#include "MainForm.h"
#include "QtDesktop.h"
#include "QuitSignals.h"

#include <QApplication>
#include <QIcon>
#include <QSize>

#include <cstdio>
#include <string_view>

namespace {

constexpr const char* HelpText =
    "Usage: twinlace [FILE...]\n"
    "Opens the Twinlace window, which interleaves a left and a right mono WAV file\n"
    "into one stereo WAV file. Files named here arrive as a drop: NAME.L.wav and\n"
    "NAME.R.wav are combined at once into NAME.stereo.wav. For scripts and\n"
    "batches, see twinlace-cli.\n"
    "\n"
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
    QObject::connect(&Form1, &twinlace::TForm1::Closed, &application, &QApplication::quit);
    // A logout or `kill` closes the window as its close button does: a combine
    // under way stops at its next block and removes what it made first.
    twinlace::TQuitSignals quitSignals;
    QObject::connect(&quitSignals, &twinlace::TQuitSignals::Arrived, &Form1, [&Form1] { Form1.close(); });
    Form1.show();
    // "Open with Twinlace": files named on the command line arrive as a drop.
    Form1.OpenFiles(QApplication::arguments().mid(1));
    const int status = QApplication::exec();
    // Ended by a signal: the status says which, as the shell's would.
    return quitSignals.Received() != 0 ? 128 + quitSignals.Received() : status;
}
