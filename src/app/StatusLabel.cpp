#include "StatusLabel.h"

#include <QAccessible>
#include <QApplication>

namespace twinlace {
namespace {

constexpr int ProgressStep = 10;  // points of progress between announcements
constexpr std::chrono::milliseconds SteadyGap{1000}, LongestSilence{5000};
constexpr int ModalRetryMilliseconds = 100;

}  // namespace

bool TProgressPace::Due(int percent, std::optional<int> lastPercent, std::chrono::milliseconds sinceHeard) {
    if (sinceHeard >= LongestSilence) return true;
    if (sinceHeard < SteadyGap) return false;
    return !lastPercent || percent / ProgressStep > *lastPercent / ProgressStep;
}

TStatusLabel::TStatusLabel(QWidget* parent) : TTextLabel(parent) {
    idle_.setSingleShot(true);
    idle_.setInterval(0);
    connect(&idle_, &QTimer::timeout, this, &TStatusLabel::Announce);
    sinceHeard_.start();
}

void TStatusLabel::ShowText(const QString& text) {
    Show(text, std::nullopt);
}

void TStatusLabel::ShowProgress(const QString& text, int percent) {
    Show(text, percent);
}

void TStatusLabel::Show(const QString& text, std::optional<int> percent) {
    const bool shown = isVisible();
    // Progress that follows other news at once tells how that goes on: the
    // news ("processing...") stood, and is heard first.
    if (shown && percent && !percent_ && this->text() != heard_ && !BoxOpen()) Tell();
    setText(text);
    percent_ = percent;
    // A window that appears is read whole: what it shows then is no news.
    if (!shown) heard_ = text;
    else idle_.start(0);
}

bool TStatusLabel::BoxOpen() const {
    const QWidget* modal = QApplication::activeModalWidget();
    return modal != nullptr && modal != window();
}

void TStatusLabel::Announce() {
    if (text() == heard_) return;
    // A message box or dialog speaks for itself; the status is heard once it closes.
    if (BoxOpen()) {
        idle_.start(ModalRetryMilliseconds);
        return;
    }
    const auto since = std::chrono::milliseconds(sinceHeard_.elapsed());
    if (percent_ && !TProgressPace::Due(*percent_, heardPercent_, since)) {
        // Held back: heard with the next text, or once the pace allows.
        idle_.start(static_cast<int>(((since < SteadyGap ? SteadyGap : LongestSilence) - since).count()));
        return;
    }
    Tell();
}

void TStatusLabel::Tell() {
    const QString now = text();
    QAccessibleTextUpdateEvent changed(this, 0, heard_, now);
    QAccessible::updateAccessibility(&changed);
    heard_ = now;
    heardPercent_ = percent_;
    sinceHeard_.restart();
}

}  // namespace twinlace
