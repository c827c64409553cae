// The open dialog as a user meets it: Qt's own dialog on a real X server
// (Xvfb), typed into with xdotool, driven through the same seam as the window.
#include "QtDesktop.h"
#include "TempDir.h"
#include "WavBytes.h"

#include <QApplication>
#include <QProcess>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

namespace twinlace::test {
namespace {

class OpenDialogTest : public ::testing::Test {
protected:
    TTempDir dir;
    TQtDesktop desktop;

    // Once the next dialog is up, types `text` into it and presses Return. A
    // dialog that does not close by itself is closed after a while, so a
    // failure never hangs the run.
    void TypeIntoNextDialog(const QString& text) {
        const QString script =
            QStringLiteral("w=$(xdotool search --sync --onlyvisible --pid %1 | tail -n 1) && "
                           "xdotool windowfocus --sync \"$w\" && "
                           "xdotool type --delay 0 -- \"$TYPED\" && xdotool key Return")
                .arg(QCoreApplication::applicationPid());
        QTimer::singleShot(0, [script, text] {
            QProcess typist;
            typist.setProgram(QStringLiteral("sh"));
            typist.setArguments({QStringLiteral("-c"), script});
            auto environment = QProcessEnvironment::systemEnvironment();
            environment.insert(QStringLiteral("TYPED"), text);
            typist.setProcessEnvironment(environment);
            qint64 pid = 0;
            typist.startDetached(&pid);
        });
        QTimer::singleShot(20000, [] {
            if (QWidget* dialog = QApplication::activeModalWidget()) dialog->close();
        });
    }

    QString Name(const std::string& file) const { return QString::fromStdString((dir / file).string()); }
};

// A full path typed or pasted, then Return, is taken every time: a file in
// another folder, a name with spaces, and a name that does not exist yet.
TEST_F(OpenDialogTest, TypedPathAndReturnAreTaken) {
    std::filesystem::create_directories(dir / "start");
    std::filesystem::create_directories(dir / "elsewhere deep" / "takes");
    WriteBytes(dir / "elsewhere deep" / "takes" / "song.L.wav", MonoPcm("L0"));
    WriteBytes(dir / "start" / "near.wav", MonoPcm("L0"));
    for (const QString& typed : {Name("elsewhere deep/takes/song.L.wav"), Name("start/not yet.wav"),
                                 Name("elsewhere deep/takes/song.L.wav")}) {
        TFileDialog open{TFileDialog::TKind::Open, QStringLiteral("WAV files (*.wav)"), QString(), Name("start/near.wav"), QString(), {}};
        TypeIntoNextDialog(typed);
        EXPECT_TRUE(desktop.Execute(nullptr, open)) << typed.toStdString();
        EXPECT_EQ(open.fileName.toStdString(), typed.toStdString());
    }
}

}  // namespace
}  // namespace twinlace::test
