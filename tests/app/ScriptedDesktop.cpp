/*
 * Records each request first and then answers it from the front of the matching queue, so answers
 * are used in the order they were scripted. Messages, errors and links need no answer and are only
 * recorded.
 */
#include "ScriptedDesktop.h"

#include <QFileInfo>

#include <gtest/gtest.h>

#include <utility>

namespace twinlace::test {

void TScriptedDesktop::ShowMessage(QWidget*, const QString& text) {
    messages.push_back(text);
}

void TScriptedDesktop::ShowError(QWidget*, const QString& text) {
    errors.push_back(text);
}

bool TScriptedDesktop::Execute(QWidget*, TFileDialog& dialog) {
    dialogsShown.push_back(dialog);
    // Taken out before any return, so the action belongs to this dialog alone and is dropped if it
    // is cancelled.
    const auto afterChoice = std::exchange(afterChoice_, {});
    if (answers_.empty()) {
        ADD_FAILURE() << "a dialog opened that the test did not expect";
        return false;
    }
    const auto answer = answers_.front();
    answers_.pop_front();
    if (!answer) return false;
    dialog.fileNames = answer->split(QLatin1Char('\n'));
    dialog.fileName = dialog.fileNames.constFirst();
    // As the real dialog: a file there when the user chose it was asked about.
    dialog.replaceConfirmed = dialog.kind == TFileDialog::TKind::Save && QFileInfo::exists(dialog.fileName);
    // Runs after replaceConfirmed is settled: a file this action creates does not count as one the
    // user agreed to replace.
    if (afterChoice) afterChoice();
    return true;
}

bool TScriptedDesktop::Offer(QWidget*, const QString& text, const TOffer& offer) {
    messages.push_back(text);
    offers.push_back({text, offer});
    // Unlike a dialog or question, an unscripted offer is simply declined.
    if (offersTaken_.empty()) return false;
    const bool take = offersTaken_.front();
    offersTaken_.pop_front();
    return take;
}

bool TScriptedDesktop::Ask(QWidget*, const QString& question) {
    questions.push_back(question);
    if (replies_.empty()) {
        ADD_FAILURE() << "a question was asked that the test did not expect: " << question.toStdString();
        return false;
    }
    const bool yes = replies_.front();
    replies_.pop_front();
    return yes;
}

void TScriptedDesktop::OpenUrl(const QUrl& url) {
    openedUrls.push_back(url);
}

}  // namespace twinlace::test
