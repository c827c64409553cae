// Start-up: the application, its one window, the files it was opened with, the event loop.
#include "BuildSettings.h"
#include "HintTiming.h"
#include "MainForm.h"
#include "QtDesktop.h"

#include <QApplication>
#include <QIcon>

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Twinlace"));
    QApplication::setApplicationVersion(QString::fromUtf8(twinlace::FileVersion));
    QApplication::setDesktopFileName(QStringLiteral("twinlace"));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/icons/twinlace.svg")));
    QApplication::setStyle(new twinlace::THintTimingStyle);

    twinlace::TQtDesktop desktop;
    twinlace::TForm1 Form1(desktop);
    QObject::connect(&Form1, &twinlace::TForm1::Closed, &application, &QApplication::quit);
    Form1.show();
    // "Open with Twinlace": files named on the command line arrive as a drop.
    Form1.OpenFiles(QApplication::arguments().mid(1));
    return QApplication::exec();
}
