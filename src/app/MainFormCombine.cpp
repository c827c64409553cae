#include "MainForm.h"
#include "PathText.h"
#include "StatusProgress.h"

#include <twinlace/ChannelPairing.h>
#include <twinlace/CombineJob.h>
#include <twinlace/Messages.h>

#include <QFileInfo>
#include <QStringList>

#include <filesystem>
#include <variant>
#include <utility>

namespace twinlace {

void TForm1::ShowProgressNow(const QString& text, std::optional<int> percent) {
    SetStatus(Blue, text, percent);
    ProgressLabel.repaint();
}

TForm1::TOutputChoice TForm1::ChooseOutputName() {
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
    if (std::exchange(replaceAgreed_, false)) return {output, true};
    std::error_code ignored;
    if (!std::filesystem::exists(PathFromText(output), ignored)) return {output, false};
    return AskAboutExisting(output);
}

TForm1::TOutputChoice TForm1::AskAboutExisting(const QString& output) {
    SaveDialog1.fileName = output;
    SaveDialog1.title = QStringLiteral("%1 exists: replace it or choose another name").arg(QFileInfo(output).fileName());
    if (!desktop_.Execute(this, SaveDialog1)) return {};
    // Keeping the name only agrees to replace it: it stays a proposed name.
    const bool sameName = QFileInfo(SaveDialog1.fileName).absoluteFilePath() == QFileInfo(output).absoluteFilePath();
    if (!sameName) outputChosen_ = true;
    OutputFilenameEdit.setText(SaveDialog1.fileName);
    // The dialog asked of another name only if that file was there then.
    return {SaveDialog1.fileName, sameName || SaveDialog1.replaceConfirmed};
}

void TForm1::CombineButtonClick() {
    StartCombine({});
}

bool TForm1::StartCombine(std::function<void()> whenDone) {
    SetStatus(Red, QStringLiteral("starting..."));
    TOutputChoice output = ChooseOutputName();
    if (output.name.isEmpty()) {
        SetStatus(Red, QStringLiteral("error"));
        return false;
    }
    const auto leftPath = PathFromText(LeftChannelFilenameEdit.text());
    const auto rightPath = PathFromText(RightChannelFilenameEdit.text());
    TCombineSettings settings;
    settings.markers = MarkersInNames({leftPath, rightPath});
    auto planned = PlanCombine({leftPath, rightPath}, PathFromText(output.name), settings);
    // A file that came to be at the name after the user chose it (or while the
    // dialog was open) is asked about as any other: the window replaces only
    // a file the user agreed to replace.
    while (std::holds_alternative<TCombinePlan>(planned) && std::get<TCombinePlan>(planned).outputState == TOutputState::Exists &&
           !output.replaceAgreed) {
        output = AskAboutExisting(output.name);
        if (output.name.isEmpty()) {
            SetStatus(Red, QStringLiteral("error"));
            return false;
        }
        planned = PlanCombine({leftPath, rightPath}, PathFromText(output.name), settings);
    }
    SetStatus(Red, QStringLiteral("error"));
    if (const auto* refusal = std::get_if<TRefusal>(&planned)) {
        const QString message = TextFromNativeBytes(refusal->message);
        // A channel file of more than one channel is one to split.
        if (refusal->message == messages::LeftNotMono) OfferBatchWindow(message, {LeftChannelFilenameEdit.text()}, true);
        else if (refusal->message == messages::RightNotMono) OfferBatchWindow(message, {RightChannelFilenameEdit.text()}, true);
        else desktop_.ShowMessage(this, message);
        return false;
    }

    ShowProgressNow(QStringLiteral("processing..."));
    // The writer works on a thread of its own so the window keeps painting;
    // its progress and its end come back to this thread as queued calls.
    combining_ = true;
    stopCombine_ = false;
    HoldCommands();
    whenCombined_ = std::move(whenDone);
    worker_ = std::thread([this, plan = std::get<TCombinePlan>(planned), output] {
        TCombineOutcome outcome;
        try {
            TStatusProgress status([this](const std::string& text, int percent) {
                QMetaObject::invokeMethod(
                    this,
                    [this, status = QString::fromStdString(text), percent] {
                        if (!closeRequested_) ShowProgressNow(status, percent);  // "stopping..." stays
                    },
                    Qt::QueuedConnection);
            });
            // The user agreed in the save dialog to replace the file that was there;
            // a file that appears at the name from now on is never replaced.
            RunCombine(
                plan, ReplaceIf(plan.outputState == TOutputState::Exists && output.replaceAgreed), [&status](std::int64_t done, std::int64_t total) { status.FramesDone(done, total); }, &stopCombine_);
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
