#include "ChannelCheck.h"
#include "MainForm.h"
#include "PathText.h"
#include "StereoWriter.h"
#include "WaveInfo.h"

#include <QStringList>

#include <filesystem>
#include <utility>

namespace twinlace {

void TForm1::ShowProgressNow(const QString& text) {
    SetStatus(Blue, text);
    ProgressLabel.repaint();
}

QString TForm1::ChooseOutputName() {
    QString output = OutputFilenameEdit.text();
    if (output.isEmpty()) {
        // Names chosen with the open buttons leave the output empty: the name a
        // drop would have given is proposed, and the combine goes on with it.
        if (!HasBothChannels()) {
            CombineButton.setEnabled(false);
            return {};
        }
        output = StereoNameFor(LeftChannelFilenameEdit.text());
        OutputFilenameEdit.setText(output);
    }
    std::error_code ignored;
    if (!std::filesystem::exists(PathFromText(output), ignored)) return output;
    SaveDialog1.fileName = output;
    if (!desktop_.Execute(this, SaveDialog1)) return {};
    OutputFilenameEdit.setText(SaveDialog1.fileName);
    return SaveDialog1.fileName;
}

void TForm1::CombineButtonClick() {
    StartCombine({});
}

bool TForm1::StartCombine(std::function<void()> whenDone) {
    SetStatus(Red, QStringLiteral("starting..."));
    const QString outputName = ChooseOutputName();
    if (outputName.isEmpty()) {
        SetStatus(Red, QStringLiteral("error"));
        return false;
    }
    const auto leftPath = PathFromText(LeftChannelFilenameEdit.text());
    const TWaveInfo left = ReadWaveInfo(leftPath);
    const auto rightPath = PathFromText(RightChannelFilenameEdit.text());
    const TWaveInfo right = ReadWaveInfo(rightPath);
    SetStatus(Red, QStringLiteral("error"));

    const auto outputPath = PathFromText(outputName);
    if (const auto refusal = CheckCombine(outputPath, leftPath, rightPath, left, right)) {
        desktop_.ShowMessage(this, TextFromNativeBytes(*refusal));
        return false;
    }

    ShowProgressNow(QStringLiteral("processing..."));
    // The writer works on a thread of its own so the window keeps painting;
    // its progress and its end come back to this thread as queued calls.
    combining_ = true;
    stopCombine_ = false;
    whenCombined_ = std::move(whenDone);
    worker_ = std::thread([this, outputPath, leftPath, rightPath, left, right] {
        TCombineOutcome outcome;
        try {
            TCombineOptions options;
            options.cancel = &stopCombine_;
            const auto progress = [this](const std::string& text) {
                QMetaObject::invokeMethod(
                    this, [this, status = QString::fromStdString(text)] { ShowProgressNow(status); },
                    Qt::QueuedConnection);
            };
            outcome.warnings = WriteStereoFile(outputPath, leftPath, rightPath, left, right, progress, options);
        } catch (...) {
            outcome.failure = std::current_exception();
        }
        QMetaObject::invokeMethod(
            this, [this, outcome] { FinishCombine(outcome); }, Qt::QueuedConnection);
    });
    return true;
}

void TForm1::FinishCombine(const TCombineOutcome& outcome) {
    worker_.join();
    combining_ = false;
    const auto whenDone = std::exchange(whenCombined_, {});
    // Closed meanwhile: the writer stopped and left nothing behind.
    if (closeRequested_) {
        close();
        return;
    }
    if (outcome.failure) {
        // A failed write leaves an older output as it was and no partial one;
        // the names stay for another try and the status says "error", never "done".
        SetStatus(Red, QStringLiteral("error"));
        Guarded([&] { std::rethrow_exception(outcome.failure); });
    } else {
        for (auto* edit : {&LeftChannelFilenameEdit, &RightChannelFilenameEdit, &OutputFilenameEdit}) edit->clear();
        SetStatus(Green, QStringLiteral("done - waiting..."));
        // What the stereo file does not carry, or channels out of step, is said once it is written.
        QStringList warnings;
        for (const auto& warning : outcome.warnings) warnings << TextFromNativeBytes(warning);
        if (!warnings.isEmpty()) desktop_.ShowMessage(this, warnings.join(u'\n'));
    }
    if (whenDone) whenDone();
}

}  // namespace twinlace
