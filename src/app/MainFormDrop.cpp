#include "MainForm.h"
#include "PathText.h"

#include <twinlace/ChannelPairing.h>
#include <twinlace/FileNames.h>

#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QMimeData>

namespace twinlace {

enum class TNamedSide { Either, Left, Right };

// How given files are told apart: which channel a name belongs to.
struct TNamingRules {
    TNamedSide (*sideOf)(const QString& name);
    // The output proposed for a pair that combines at once.
    QString (*pairOutput)(const QString& left, const QString& right);
};

namespace {

// Drops pair by the window's own test, ".L.wav" and ".R.wav" exactly.
const TNamingRules DropRules{
    [](const QString& name) {
        if (HasChannelSuffix(PathFromText(name), ".L.wav")) return TNamedSide::Left;
        if (HasChannelSuffix(PathFromText(name), ".R.wav")) return TNamedSide::Right;
        return TNamedSide::Either;
    },
    [](const QString& left, const QString&) { return StereoNameFor(left); },
};

// Files named on the command line ("Open with") pair as they would for
// twinlace-cli: recorders write ZOOM0001.L.WAV and take_L.wav.
const TNamingRules CommandLineRules{
    [](const QString& name) {
        const auto mark = ReadChannelMark(PathFromText(name));
        if (mark && mark->marker == "L") return TNamedSide::Left;
        if (mark && mark->marker == "R") return TNamedSide::Right;
        return TNamedSide::Either;
    },
    [](const QString& left, const QString& right) {
        const auto set = OrderChannelFiles({PathFromText(left), PathFromText(right)}, std::nullopt);
        const auto* ordered = std::get_if<TChannelSet>(&set);
        return ordered != nullptr ? TextFromPath(ordered->output) : StereoNameFor(left);
    },
};

// Only local files take part; anything else is named by its address.
QString DroppedName(const QUrl& url) {
    return url.isLocalFile() ? QDir::toNativeSeparators(url.toLocalFile()) : url.toString();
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
    QList<TGivenFile> files;
    for (const auto& url : dropped) files.push_back({DroppedName(url), url.isLocalFile()});
    TakeGivenFiles(files, DropRules);
}

void TForm1::OpenFiles(const QStringList& arguments) {
    if (arguments.isEmpty()) return;
    QList<TGivenFile> files;
    for (const auto& argument : arguments)
        files.push_back({QDir::toNativeSeparators(QFileInfo(argument).absoluteFilePath()), true});
    QMetaObject::invokeMethod(
        this, [this, files] { Guarded([&] { TakeGivenFiles(files, CommandLineRules); }); }, Qt::QueuedConnection);
}

void TForm1::OfferBatchWindow(const QString& message, const QStringList& paths, bool split) {
    const QString offer = split ? QStringLiteral("The batch window splits interleaved files into mono files.")
                                : QStringLiteral("The batch window combines folders, stem sets and every pair in them.");
    if (desktop_.Offer(this, message, {offer, QStringLiteral("Open in the &batch window"), BatchWindowKeys}))
        emit BatchWindowAsked(paths, split);
}

void TForm1::TakeGivenFiles(const QList<TGivenFile>& files, const TNamingRules& rules) {
    // What the batch window would take of them: it combines folders and stem sets.
    QStringList local;
    for (const auto& file : files)
        if (file.local) local.push_back(file.name);
    const auto refuseNonWav = [&](const TGivenFile& file) {
        // A camera's DSC_0001.WAV is a WAV file as much as song.wav.
        if (file.local && HasWavName(PathFromText(file.name))) return false;
        const QString message = file.name + QStringLiteral(" is not a .wav file - aborting");
        if (file.local && QFileInfo(file.name).isDir()) OfferBatchWindow(message, local, false);
        else desktop_.ShowMessage(this, message);
        return true;
    };

    if (files.size() == 1) {
        if (!refuseNonWav(files[0])) {
            const QString& name = files[0].name;
            // A name that says its channel takes it; any other fills the left
            // name first and replaces it once both are set.
            const TNamedSide side = rules.sideOf(name);
            const bool left = side == TNamedSide::Left ||
                              (side == TNamedSide::Either && (LeftChannelFilenameEdit.text().isEmpty() || HasBothChannels()));
            (left ? LeftChannelFilenameEdit : RightChannelFilenameEdit).setText(name);
            ChannelsChanged();
        }
    } else if (files.size() == 2) {
        if (refuseNonWav(files[0]) || refuseNonWav(files[1])) return;
        const QString& first = files[0].name;
        const QString& second = files[1].name;
        const TNamedSide firstSide = rules.sideOf(first), secondSide = rules.sideOf(second);
        const bool leftFirst = firstSide == TNamedSide::Left && secondSide == TNamedSide::Right;
        if (leftFirst || (firstSide == TNamedSide::Right && secondSide == TNamedSide::Left)) {
            const QString& left = leftFirst ? first : second;
            const QString& right = leftFirst ? second : first;
            TakeNames(left, right, rules.pairOutput(left, right));
            // The state is refreshed once the combine has ended.
            if (StartCombine([this] { RefreshAfterDrop(); })) return;
        } else {
            TakeNames(first, second, StereoNameFor(first));
        }
    } else if (!local.isEmpty()) {
        OfferBatchWindow(QStringLiteral("Cannot combine more than 2 files!"), local, false);
    } else {
        desktop_.ShowMessage(this, QStringLiteral("Cannot combine more than 2 files!"));
    }
    RefreshAfterDrop();
}

void TForm1::TakeNames(const QString& left, const QString& right, const QString& output) {
    LeftChannelFilenameEdit.setText(left);
    RightChannelFilenameEdit.setText(right);
    OutputFilenameEdit.setText(output);
    outputChosen_ = false;
    replaceAgreed_ = false;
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
