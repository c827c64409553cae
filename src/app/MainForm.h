#pragma once

#include "ClickableLabel.h"
#include "Desktop.h"
#include "UpDown.h"

#include <QColor>
#include <QLabel>
#include <QLineEdit>
#include <QList>
#include <QPushButton>
#include <QToolButton>
#include <QUrl>
#include <QWidget>

#include <functional>

namespace twinlace {

// The one window: two channel names, the output name, the status, and the
// commands that combine them. All state lives in the controls.
class TForm1 : public QWidget {
    Q_OBJECT
public:
    // `desktop` runs every modal or outward action; it must outlive the window.
    explicit TForm1(TDesktop& desktop, QWidget* parent = nullptr);

    // The status colours, also used by the tests to read the label.
    static const QColor Red, Blue, Green;

    TUpDown UpDown1;
    QLabel Label1;
    QLabel Label2;
    QLineEdit LeftChannelFilenameEdit;
    QLineEdit RightChannelFilenameEdit;
    QToolButton LeftOpenButton;
    QToolButton RightOpenButton;
    QLabel Label4;
    QLabel ProgressLabel;
    TClickableLabel Label3;
    QToolButton SpeedButton1;
    QLineEdit OutputFilenameEdit;
    QPushButton CombineButton;
    TFileDialog OpenDialog1;
    TFileDialog SaveDialog1;

    void FormCreate();
    void LeftOpenButtonClick();
    void RightOpenButtonClick();
    void UpDown1Click();
    void SpeedButton1Click();
    void Label3Click();
    void CombineButtonClick();
    void FormDropFiles(const QList<QUrl>& dropped);

signals:
    // A tool window does not end the application by itself when closed.
    void Closed();

protected:
    void closeEvent(QCloseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void LayOut();
    void ConnectHandlers();
    // Runs a handler; a failure that escapes it goes to the general error report.
    void Guarded(const std::function<void()>& handler);
    void ChooseChannelFile(QLineEdit& edit);
    void EnableIfBothChannelsSet();
    bool HasBothChannels() const;
    void SetStatus(const QColor& colour, const QString& text);
    // The combine holds the event loop, so its progress is painted at once.
    void ShowProgressNow(const QString& text);
    // The output name to write, asking the user when that file exists; empty
    // when the combine cannot go on.
    QString ChooseOutputName();
    void TakeNames(const QString& left, const QString& right, const QString& output);
    void RefreshAfterDrop();

    TDesktop& desktop_;
};

}  // namespace twinlace
