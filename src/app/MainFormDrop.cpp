#include "FileNames.h"
#include "MainForm.h"
#include "PathText.h"

#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QMimeData>

namespace twinlace {
namespace {

// Only local files take part; anything else is named by its address.
QString DroppedName(const QUrl& url) {
    return url.isLocalFile() ? QDir::toNativeSeparators(url.toLocalFile()) : url.toString();
}

bool IsDroppedWavFile(const QUrl& url) {
    return url.isLocalFile() && IsWavFile(PathFromText(DroppedName(url)));
}

bool HasSuffix(const QString& name, const char* suffix) {
    return HasChannelSuffix(PathFromText(name), suffix);
}

}  // namespace

void TForm1::dragEnterEvent(QDragEnterEvent* event) {
    if (combining_) return;
    if (event->mimeData()->hasUrls() && !event->mimeData()->urls().isEmpty()) event->acceptProposedAction();
}

void TForm1::dropEvent(QDropEvent* event) {
    if (combining_) return;
    const QList<QUrl> dropped = event->mimeData()->urls();
    event->acceptProposedAction();
    // Handled once the drop has returned, so the drag source is released
    // before any dialog opens or a combine holds the event loop.
    QMetaObject::invokeMethod(
        this, [this, dropped] { Guarded([&] { FormDropFiles(dropped); }); }, Qt::QueuedConnection);
}

void TForm1::FormDropFiles(const QList<QUrl>& dropped) {
    const auto refuseNonWav = [this](const QUrl& url) {
        if (IsDroppedWavFile(url)) return false;
        desktop_.ShowMessage(this, DroppedName(url) + QStringLiteral(" is not a .wav file - aborting"));
        return true;
    };

    if (dropped.size() == 1) {
        if (!refuseNonWav(dropped[0])) {
            const QString name = DroppedName(dropped[0]);
            // The left name is filled first and replaced once both are set.
            if (LeftChannelFilenameEdit.text().isEmpty() || HasBothChannels())
                LeftChannelFilenameEdit.setText(name);
            else
                RightChannelFilenameEdit.setText(name);
            if (OutputFilenameEdit.text().isEmpty()) OutputFilenameEdit.setText(StereoNameFor(name));
        }
    } else if (dropped.size() == 2) {
        if (refuseNonWav(dropped[0]) || refuseNonWav(dropped[1])) return;
        const QString first = DroppedName(dropped[0]), second = DroppedName(dropped[1]);
        const bool leftFirst = HasSuffix(first, ".L.wav") && HasSuffix(second, ".R.wav");
        if (leftFirst || (HasSuffix(first, ".R.wav") && HasSuffix(second, ".L.wav"))) {
            if (leftFirst)
                TakeNames(first, second, StereoNameFor(first));
            else
                TakeNames(second, first, StereoNameFor(first));
            // The state is refreshed once the combine has ended.
            if (StartCombine([this] { RefreshAfterDrop(); })) return;
        } else {
            TakeNames(first, second, StereoNameFor(first));
        }
    } else {
        desktop_.ShowMessage(this, QStringLiteral("Cannot combine more than 2 files!"));
    }
    RefreshAfterDrop();
}

void TForm1::OpenFiles(const QStringList& arguments) {
    if (arguments.isEmpty()) return;
    QList<QUrl> files;
    for (const auto& argument : arguments) files.push_back(QUrl::fromLocalFile(QFileInfo(argument).absoluteFilePath()));
    QMetaObject::invokeMethod(
        this, [this, files] { Guarded([&] { FormDropFiles(files); }); }, Qt::QueuedConnection);
}

void TForm1::TakeNames(const QString& left, const QString& right, const QString& output) {
    LeftChannelFilenameEdit.setText(left);
    RightChannelFilenameEdit.setText(right);
    OutputFilenameEdit.setText(output);
    outputChosen_ = false;
}

void TForm1::RefreshAfterDrop() {
    const bool ready = HasBothChannels();
    if (!ready) {
        OutputFilenameEdit.clear();
        outputChosen_ = false;
    }
    UpDown1.setEnabled(ready);
    CombineButton.setEnabled(ready);
}

}  // namespace twinlace
