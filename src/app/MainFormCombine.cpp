#include "MainForm.h"
#include "PathText.h"
#include "StatusProgress.h"

#include <twinlace/ChannelPairing.h>
#include <twinlace/CombineJob.h>

#include <QFileInfo>
#include <QStringList>

#include <filesystem>
#include <variant>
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
    // A yes to replace serves the one combine it was given for, whatever its end.
    const bool replaceAgreed = std::exchange(replaceAgreed_, false);
    std::error_code ignored;
    if (replaceAgreed || !std::filesystem::exists(PathFromText(output), ignored)) return output;
    SaveDialog1.fileName = output;
    SaveDialog1.title = QStringLiteral("%1 exists: replace it or choose another name").arg(QFileInfo(output).fileName());
    if (!desktop_.Execute(this, SaveDialog1)) return {};
    // Keeping the name only agrees to replace it: it stays a proposed name.
    if (QFileInfo(SaveDialog1.fileName).absoluteFilePath() != QFileInfo(output).absoluteFilePath()) outputChosen_ = true;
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
    const auto rightPath = PathFromText(RightChannelFilenameEdit.text());
    TCombineSettings settings;
    settings.markers = MarkersInNames({leftPath, rightPath});
    const auto planned = PlanCombine({leftPath, rightPath}, PathFromText(outputName), settings);
    SetStatus(Red, QStringLiteral("error"));
    if (const auto* refusal = std::get_if<TRefusal>(&planned)) {
        desktop_.ShowMessage(this, TextFromNativeBytes(refusal->message));
        return false;
    }

    ShowProgressNow(QStringLiteral("processing..."));
    // The writer works on a thread of its own so the window keeps painting;
    // its progress and its end come back to this thread as queued calls.
    combining_ = true;
    stopCombine_ = false;
    HoldCommands();
    whenCombined_ = std::move(whenDone);
    worker_ = std::thread([this, plan = std::get<TCombinePlan>(planned)] {
        TCombineOutcome outcome;
        try {
            TStatusProgress status([this](const std::string& text) {
                QMetaObject::invokeMethod(
                    this,
                    [this, status = QString::fromStdString(text)] {
                        if (!closeRequested_) ShowProgressNow(status);  // "stopping..." stays
                    },
                    Qt::QueuedConnection);
            });
            // The user agreed in the save dialog to replace the file that was there.
            RunCombine(
                plan, ReplaceIf(plan.outputState == TOutputState::Exists), [&status](std::int64_t done, std::int64_t total) { status.FramesDone(done, total); }, &stopCombine_);
            outcome.warnings = plan.warnings;
        } catch (...) {
            outcome.failure = std::current_exception();
        }
        QMetaObject::invokeMethod(
            this, [this, outcome] { FinishCombine(outcome); }, Qt::QueuedConnection);
    });
    return true;
}

void TForm1::HoldCommands() {
    focusBeforeHold_ = focusWidget();
    heldCommands_.clear();
    for (QWidget* command : std::initializer_list<QWidget*>{&LeftOpenButton, &RightOpenButton, &UpDown1, &SpeedButton1,
                                                            &Label3, &CombineButton}) {
        heldCommands_.emplace_back(command, command->isEnabled());
        command->setEnabled(false);
    }
}

void TForm1::ReleaseCommands() {
    for (const auto& [command, enabled] : heldCommands_) command->setEnabled(enabled);
    heldCommands_.clear();
    if (focusBeforeHold_ != nullptr && focusBeforeHold_->isEnabled()) focusBeforeHold_->setFocus();
}

void TForm1::FinishCombine(const TCombineOutcome& outcome) {
    worker_.join();
    combining_ = false;
    ReleaseCommands();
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
        outputChosen_ = false;
        SetStatus(Green, QStringLiteral("done - waiting..."));
        // What the stereo file does not carry, or channels out of step, is said once it is written.
        QStringList warnings;
        for (const auto& warning : outcome.warnings) warnings << TextFromNativeBytes(warning);
        if (!warnings.isEmpty()) desktop_.ShowMessage(this, warnings.join(u'\n'));
    }
    if (whenDone) whenDone();
}

}  // namespace twinlace
