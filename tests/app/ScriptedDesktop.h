#pragma once

#include "Desktop.h"

#include <QString>
#include <QStringList>
#include <QUrl>

#include <deque>
#include <functional>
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
    // Whether the user takes the way on of the next offer; without one, OK.
    void TakeOffer(bool take) { offersTaken_.push_back(take); }
    // Done just after the user chooses in the next file dialog, before the
    // program sees the choice, as another program might.
    void AfterNextChoice(std::function<void()> act) { afterChoice_ = std::move(act); }

    QStringList messages;
    QStringList errors;
    std::vector<QUrl> openedUrls;
    std::vector<TFileDialog> dialogsShown;  // as each was when it opened
    QStringList questions;
    struct TOfferShown {
        QString text;
        TOffer offer;
    };
    std::vector<TOfferShown> offers;  // also among the messages, by their text

    void ShowMessage(QWidget* owner, const QString& text) override;
    void ShowError(QWidget* owner, const QString& text) override;
    bool Execute(QWidget* owner, TFileDialog& dialog) override;
    bool Ask(QWidget* owner, const QString& question) override;
    bool Offer(QWidget* owner, const QString& text, const TOffer& offer) override;
    void OpenUrl(const QUrl& url) override;

private:
    std::deque<std::optional<QString>> answers_;
    std::deque<bool> replies_;
    std::deque<bool> offersTaken_;
    std::function<void()> afterChoice_;
};

}  // namespace twinlace::test
