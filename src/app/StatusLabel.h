#pragma once

#include "TextLabel.h"

#include <QElapsedTimer>
#include <QString>
#include <QTimer>

#include <chrono>
#include <optional>

namespace twinlace {

// How often progress is worth hearing: once it has gone 10 points since the
// last progress heard and a second has passed since anything was heard, or
// once five seconds have passed.
class TProgressPace {
public:
    // Whether progress at `percent` is heard, `sinceHeard` after the last
    // announcement; `lastPercent` is the last progress heard since other news.
    static bool Due(int percent, std::optional<int> lastPercent, std::chrono::milliseconds sinceHeard);
};

// A window's status line. Its every text is shown at once, and readable at any
// time; what screen readers hear is the status that stands once the window is
// idle again (not the steps a command passes through on its way), and
// progress at the pace above.
class TStatusLabel : public TTextLabel {
    Q_OBJECT
public:
    explicit TStatusLabel(QWidget* parent = nullptr);

    void ShowText(const QString& text);
    // A progress text at `percent` of the work.
    void ShowProgress(const QString& text, int percent);

private:
    void Show(const QString& text, std::optional<int> percent);
    // Tells screen readers the text that stands, if they should hear it now.
    void Announce();
    // Tells them the text shown.
    void Tell();
    // Whether a message box or dialog of the program is open, which speaks first.
    bool BoxOpen() const;

    QTimer idle_;
    std::optional<int> percent_;  // of the text shown, when it is progress
    QString heard_;                    // the last text announced
    std::optional<int> heardPercent_;  // the last progress announced since other news
    QElapsedTimer sinceHeard_;
};

}  // namespace twinlace
