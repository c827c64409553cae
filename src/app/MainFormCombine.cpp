#include "ChannelCheck.h"
#include "MainForm.h"
#include "PathText.h"
#include "StereoMetadata.h"
#include "StereoWriter.h"
#include "WaveInfo.h"

#include <QStringList>

#include <filesystem>

namespace twinlace {

void TForm1::ShowProgressNow(const QString& text) {
    SetStatus(Blue, text);
    ProgressLabel.repaint();
}

QString TForm1::ChooseOutputName() {
    const QString output = OutputFilenameEdit.text();
    if (output.isEmpty()) {
        CombineButton.setEnabled(false);
        return {};
    }
    std::error_code ignored;
    if (!std::filesystem::exists(PathFromText(output), ignored)) return output;
    SaveDialog1.fileName = output;
    if (!desktop_.Execute(this, SaveDialog1)) return {};
    OutputFilenameEdit.setText(SaveDialog1.fileName);
    return SaveDialog1.fileName;
}

void TForm1::CombineButtonClick() {
    SetStatus(Red, QStringLiteral("starting..."));
    const QString outputName = ChooseOutputName();
    if (outputName.isEmpty()) {
        SetStatus(Red, QStringLiteral("error"));
        return;
    }
    const auto leftPath = PathFromText(LeftChannelFilenameEdit.text());
    const TWaveInfo left = ReadWaveInfo(leftPath);
    const auto rightPath = PathFromText(RightChannelFilenameEdit.text());
    const TWaveInfo right = ReadWaveInfo(rightPath);
    SetStatus(Red, QStringLiteral("error"));

    const auto outputPath = PathFromText(outputName);
    if (const auto refusal = CheckCombine(outputPath, leftPath, rightPath, left, right)) {
        desktop_.ShowMessage(this, TextFromNativeBytes(*refusal));
        return;
    }

    ShowProgressNow(QStringLiteral("processing..."));
    // A failed write leaves an older output as it was and no partial one; the
    // names stay for another try and the status says "error", never "done".
    TStereoMetadata metadata;
    try {
        metadata = ReadStereoMetadata(leftPath, rightPath, StereoFormatOf(left, right));
        TCombineOptions options;
        options.metadata = metadata.chunks;
        WriteStereoFile(
            outputPath, leftPath, rightPath, left, right,
            [this](const std::string& text) { ShowProgressNow(QString::fromStdString(text)); }, options);
    } catch (...) {
        SetStatus(Red, QStringLiteral("error"));
        throw;
    }
    for (auto* edit : {&LeftChannelFilenameEdit, &RightChannelFilenameEdit, &OutputFilenameEdit}) edit->clear();
    SetStatus(Green, QStringLiteral("done - waiting..."));
    // What the stereo file does not carry, or channels out of step, is said once it is written.
    QStringList warnings;
    for (const auto& warning : metadata.warnings) warnings << TextFromNativeBytes(warning);
    if (!warnings.isEmpty()) desktop_.ShowMessage(this, warnings.join(u'\n'));
}

}  // namespace twinlace
