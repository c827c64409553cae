#pragma once

#include <QKeySequence>
#include <QString>
#include <QStringList>
#include <QUrl>

class QWidget;

namespace twinlace {

// A file dialog's settings and, after it ran, the name the user chose.
struct TFileDialog {
    enum class TKind {
        Open,  // the named file need not exist
        Save,  // asks before replacing a file; refuses read-only files
        Files,   // one or more files that exist, all in fileNames
        Folder,  // a folder that exists
    };
    TKind kind = TKind::Open;
    QString filter;            // e.g. "WAV files (*.wav)"
    QString defaultExtension;  // added to a name typed without one; empty for none
    QString fileName;          // where the dialog opens; the chosen name afterwards
    QString title;             // why it opens; empty for the system's own title
    QStringList fileNames;     // Files: every name chosen, the first also in fileName
    // Save: the chosen file was there when the user chose it, so the dialog
    // asked before taking it. A file that came later was never asked about.
    bool replaceConfirmed = false;
};

// Every modal or outward action of the window goes through this seam, so tests
// can answer for the user and nothing modal opens while they run.
class TDesktop {
public:
    virtual ~TDesktop() = default;

    // A modal box titled "Twinlace": the text as it is, no icon, one OK button.
    virtual void ShowMessage(QWidget* owner, const QString& text) = 0;
    // The general error report: as ShowMessage, with an error icon.
    virtual void ShowError(QWidget* owner, const QString& text) = 0;
    // Runs the dialog; true when the user chose a file (then in dialog.fileName).
    virtual bool Execute(QWidget* owner, TFileDialog& dialog) = 0;
    // An offer of a way on: ShowMessage's box with the text as it is, then
    // `offer` (what the way on does), and a second button `wayOn` (its
    // mnemonic marked with '&') that `keys` press too. True when the user
    // takes it; OK stays the default and the answer to Esc.
    struct TOffer {
        QString offer;
        QString wayOn;
        QKeySequence keys;
    };
    virtual bool Offer(QWidget* owner, const QString& text, const TOffer& offer) = 0;
    // A modal box titled "Twinlace" that asks: true for Yes, false for No (the default).
    virtual bool Ask(QWidget* owner, const QString& question) = 0;
    // Hands the address to the desktop's "open" action (the default browser).
    virtual void OpenUrl(const QUrl& url) = 0;
};

}  // namespace twinlace
