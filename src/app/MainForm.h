#pragma once

#include "ClickableLabel.h"
#include "Desktop.h"
#include "FocusRingButton.h"
#include "StatusLabel.h"
#include "UpDown.h"

#include <QColor>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QList>
#include <QPushButton>
#include <QStringList>
#include <QToolButton>
#include <QUrl>
#include <QWidget>

#include <atomic>
#include <exception>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace twinlace {

struct TNamingRules;  // how files dropped or opened with the program are told apart

// The one window: two channel names, the output name, the status, and the
// commands that combine them. All state lives in the controls.
class TForm1 : public QWidget {
    Q_OBJECT
public:
    // `desktop` runs every modal or outward action; it must outlive the window.
    explicit TForm1(TDesktop& desktop, QWidget* parent = nullptr);
    // Stops a combine still running and waits for it.
    ~TForm1() override;

    // Whether a combine is running; until it ends the window refuses every
    // command and drop.
    bool IsCombining() const { return combining_; }

    // Takes files named on the command line ("Open with") as if they were
    // dropped on the window, in the order given, once the event loop runs.
    void OpenFiles(const QStringList& arguments);

    // The status colours, also used by the tests to read the label.
    static const QColor Red, Blue, Green;
    // Opens the batch window, here and in the messages that lead there.
    static const QKeySequence BatchWindowKeys;

    TUpDown UpDown1;                      // the swap of the two channel files
    QLabel Label1;                        // "Left", before the left channel's file
    QLabel Label2;                        // "Right", before the right channel's file
    QLineEdit LeftChannelFilenameEdit;    // the left channel's file
    QLineEdit RightChannelFilenameEdit;   // the right channel's file
    QToolButton LeftOpenButton;           // chooses the left channel's file
    QToolButton RightOpenButton;          // chooses the right channel's file
    QLabel Label4;                        // "Output Filename:"
    TStatusLabel ProgressLabel;           // the status: ready, progress, done, error
    TClickableLabel Label3;               // the link to the home page
    QToolButton SpeedButton1;             // "What does this program do?"
    QLineEdit OutputFilenameEdit;         // the file to write
    TFocusRingButton CombineButton;       // "Combine!"
    TFileDialog OpenDialog1;              // chooses a channel file
    TFileDialog SaveDialog1;              // chooses the output, or agrees to replace it

    void FormCreate();
    void LeftOpenButtonClick();
    void RightOpenButtonClick();
    void UpDown1Click();
    void SpeedButton1Click();
    void Label3Click();
    void CombineButtonClick();
    void FormDropFiles(const QList<QUrl>& dropped);

signals:
    // Emitted once the window has closed, so the application can end.
    void Closed();
    // The batch window, for folders, stem sets and splits: by Ctrl+B (no
    // paths), or as the way on from files this window cannot take, to
    // combine or to split (`split`).
    void BatchWindowAsked(const QStringList& paths, bool split);

protected:
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void LayOut();
    void ConnectHandlers();
    // Runs a handler; a failure that escapes it goes to the general error report.
    void Guarded(const std::function<void()>& handler);
    void ChooseChannelFile(QLineEdit& edit);
    // The save dialog at the proposed output name, to name it otherwise or put it elsewhere.
    void ChooseOutputElsewhere();
    // The arrows' swap, from a key: only when the arrows could be clicked.
    void SwapFromKey();
    // What a key on a focused edit asks for, if anything.
    bool KeyOnEdit(QObject* edit, int key);
    void EnableIfBothChannelsSet();
    bool HasBothChannels() const;
    // `percent`: the text is progress, at this share of the work.
    void SetStatus(const QColor& colour, const QString& text, std::optional<int> percent = std::nullopt);
    // The names, the status and the link in their colours, made readable on
    // the desktop's palette of the moment.
    void ApplyColours();
    void ShowStatusColour();
    void KeepLinkClearOfStatus();
    // Progress is painted at once, so every step shows.
    void ShowProgressNow(const QString& text, std::optional<int> percent = std::nullopt);
    // Probes, checks and starts the writer; `whenDone` runs once it has ended.
    // Gives false when the combine stops before the writer starts.
    bool StartCombine(std::function<void()> whenDone);
    struct TCombineOutcome {
        std::exception_ptr failure;
        std::vector<std::string> warnings;
    };
    void FinishCombine(const TCombineOutcome& outcome);
    // The commands a combine refuses show disabled for its length, then each
    // takes back the state it had.
    void HoldCommands();
    void ReleaseCommands();
    // The output name to write, and whether the user has agreed to replace
    // the file there; an empty name when the combine cannot go on.
    struct TOutputChoice {
        QString name;
        bool replaceAgreed = false;
    };
    TOutputChoice ChooseOutputName();
    // The save dialog at `output`, a file that exists: replace it or choose another name.
    TOutputChoice AskAboutExisting(const QString& output);
    // `message`, with the batch window as the way on for `paths`.
    void OfferBatchWindow(const QString& message, const QStringList& paths, bool split);
    // A channel name changed: a consent to replace is void, and a proposed
    // output name follows the left channel.
    void ChannelsChanged();
    // Files dropped or opened with the program, refused or placed by `rules`.
    struct TGivenFile {
        QString name;
        bool local;  // a file on this machine, not some other address
    };
    void TakeGivenFiles(const QList<TGivenFile>& files, const TNamingRules& rules);
    void TakeNames(const QString& left, const QString& right, const QString& output);
    void RefreshAfterDrop();

    TDesktop& desktop_;
    QColor statusColour_ = Green;  // as chosen, before it is made readable
    bool combining_ = false;
    // The output name is one the user chose in the save dialog, not one the
    // program proposed for the channels it was given.
    bool outputChosen_ = false;
    // The user has agreed to replace the file at the output name: the next
    // combine, and only that one, writes over it without asking.
    bool replaceAgreed_ = false;
    bool closeRequested_ = false;
    std::atomic<bool> stopCombine_{false};
    std::function<void()> whenCombined_;
    std::vector<std::pair<QWidget*, bool>> heldCommands_;  // each command and whether it was enabled
    QWidget* focusBeforeHold_ = nullptr;  // given back with the commands
    std::thread worker_;
};

}  // namespace twinlace
