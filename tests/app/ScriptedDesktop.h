#pragma once

#include "Desktop.h"

#include <QString>
#include <QStringList>
#include <QUrl>

#include <deque>
#include <optional>
#include <vector>

namespace twinlace::test {

// Stands in for the user at every modal action: file dialogs are answered from
// a script, and everything shown is recorded. A dialog without a scripted
// answer is a test failure, never a hang.
class TScriptedDesktop final : public TDesktop {
public:
    // The next dialog's answer: a file name (names, for several, split by
    // '\n'), or nothing for Cancel.
    void Answer(std::optional<QString> choice) { answers_.push_back(std::move(choice)); }
    // The next question's answer.
    void Reply(bool yes) { replies_.push_back(yes); }

    QStringList messages;
    QStringList errors;
    std::vector<QUrl> openedUrls;
    std::vector<TFileDialog> dialogsShown;  // as each was when it opened
    QStringList questions;

    void ShowMessage(QWidget* owner, const QString& text) override;
    void ShowError(QWidget* owner, const QString& text) override;
    bool Execute(QWidget* owner, TFileDialog& dialog) override;
    bool Ask(QWidget* owner, const QString& question) override;
    void OpenUrl(const QUrl& url) override;

private:
    std::deque<std::optional<QString>> answers_;
    std::deque<bool> replies_;
};

}  // namespace twinlace::test
