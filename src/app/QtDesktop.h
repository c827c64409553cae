#pragma once

#include "Desktop.h"

namespace twinlace {

// The seam as the user meets it: Qt's message boxes, file dialogs and
// QDesktopServices.
class TQtDesktop final : public TDesktop {
public:
    void ShowMessage(QWidget* owner, const QString& text) override;
    void ShowError(QWidget* owner, const QString& text) override;
    bool Execute(QWidget* owner, TFileDialog& dialog) override;
    bool Ask(QWidget* owner, const QString& question) override;
    bool Offer(QWidget* owner, const QString& text, const TOffer& offer) override;
    void OpenUrl(const QUrl& url) override;
};

}  // namespace twinlace
