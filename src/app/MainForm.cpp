#include "MainForm.h"

#include "AccessibleFaces.h"
#include "BuildSettings.h"
#include "Contrast.h"
#include "ErrorReport.h"
#include "PathText.h"
#include "PixelGlyph.h"

#include <QCloseEvent>
#include <QFileInfo>
#include <QKeySequence>
#include <QShortcut>
#include <QFont>
#include <QKeyEvent>
#include <QGuiApplication>
#include <QIcon>
#include <QScreen>
#include <QStringList>

#include <algorithm>
#include <exception>

// The resources live in a static library, whose registration the linker would drop.
static void RegisterResources() {
    Q_INIT_RESOURCE(twinlace);
}

namespace twinlace {
namespace {

const QString WindowHint =
    QStringLiteral("Easy way: drag a pair of files on here, naming convention: filename.L.wav and filename.R.wav");
const QString WavFilter = QStringLiteral("WAV files (*.wav)");

constexpr int UpDownMinimum = 0;
constexpr int UpDownMaximum = 1000;
constexpr int UpDownStart = 100;
constexpr int HintShownMilliseconds = 2500;
// A focus ring must stand out from what it rings by this much, names by 4.5.
constexpr double FocusRingContrast = 3.0;

// Text colours go to the active and inactive groups only, so a disabled
// control shows the palette's disabled text.
void SetTextColour(QWidget& widget, QPalette::ColorRole role, const QColor& colour) {
    QPalette palette = widget.palette();
    for (const auto group : {QPalette::Active, QPalette::Inactive}) palette.setColor(group, role, colour);
    widget.setPalette(palette);
}

// The colours chosen for the names and the status read on a light desktop;
// on a dark one a lighter tint of each hue reads as well.
QColor ReadableOn(const QColor& colour, const QColor& background) {
    constexpr double TextContrast = 4.5;
    return IsDark(background) ? StandingOut(colour, background, TextContrast) : colour;
}

// Labels take the size of their text and keep their left edge.
void PlaceLabel(QLabel& label, int left, int top, const QString& text) {
    label.setText(text);
    label.move(left, top);
    label.adjustSize();
}

void PlaceEdit(QLineEdit& edit, int left, int top, int width) {
    edit.setGeometry(left, top, width, 21);
    edit.setReadOnly(true);
    edit.setCursor(Qt::ArrowCursor);
}

void PlaceSpeedButton(QToolButton& button, int left, int top, int width, int height, const QIcon& glyph) {
    button.setGeometry(left, top, width, height);
    button.setIcon(glyph);
    button.setIconSize(QSize(16, 16));
    button.setFocusPolicy(Qt::NoFocus);
}

// The home page as the label shows it: without its scheme.
QString WithoutScheme(const QString& address) {
    const auto schemeEnd = address.indexOf(QStringLiteral("://"));
    return schemeEnd < 0 ? address : address.mid(schemeEnd + 3);
}

}  // namespace

const QColor TForm1::Red{255, 0, 0};
const QColor TForm1::Blue{0, 0, 255};
const QColor TForm1::Green{0, 128, 0};
const QKeySequence TForm1::BatchWindowKeys{Qt::CTRL | Qt::Key_B};

TForm1::TForm1(TDesktop& desktop, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint),
      UpDown1(this), Label1(this), Label2(this), LeftChannelFilenameEdit(this), RightChannelFilenameEdit(this),
      LeftOpenButton(this), RightOpenButton(this), Label4(this), ProgressLabel(this), Label3(this),
      SpeedButton1(this), OutputFilenameEdit(this), CombineButton(this), desktop_(desktop) {
    RegisterResources();
    InstallAccessibleFaces();
    LayOut();
    ConnectHandlers();
    FormCreate();
}

TForm1::~TForm1() {
    if (!worker_.joinable()) return;
    stopCombine_ = true;
    worker_.join();
}

void TForm1::LayOut() {
    setWindowTitle(QStringLiteral("Twinlace v0.1"));
    setFixedSize(340, 86);
    // Where the classic face is missing, one of its metric cousins keeps the
    // fixed layout free of clipped or overlapping texts.
    QFont::insertSubstitutions(QStringLiteral("MS Sans Serif"),
                               {QStringLiteral("Microsoft Sans Serif"), QStringLiteral("Arial"),
                                QStringLiteral("Liberation Sans"), QStringLiteral("Nimbus Sans"),
                                QStringLiteral("Helvetica")});
    QFont font(QStringLiteral("MS Sans Serif"));
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(11);  // 8 points at 96 dots per inch
    setFont(font);
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());

    UpDown1.setGeometry(0, 6, 16, 33);
    UpDown1.SetRange(UpDownMinimum, UpDownMaximum);
    UpDown1.SetPosition(UpDownStart);
    UpDown1.SetIncrement(1);
    UpDown1.setToolTip(QStringLiteral("Swap channels"));
    UpDown1.setEnabled(false);

    PlaceLabel(Label1, 24, 6, QStringLiteral("Left"));
    PlaceLabel(Label2, 17, 26, QStringLiteral("Right"));
    PlaceEdit(LeftChannelFilenameEdit, 46, 2, 267);
    PlaceEdit(RightChannelFilenameEdit, 46, 22, 267);
    PlaceSpeedButton(LeftOpenButton, 316, 4, 20, 18, PixelGlyph(QStringLiteral("folder")));
    PlaceSpeedButton(RightOpenButton, 316, 23, 20, 18, PixelGlyph(QStringLiteral("folder")));

    PlaceLabel(Label4, 0, 48, QStringLiteral("Output Filename:"));
    ProgressLabel.setAlignment(Qt::AlignCenter);
    ProgressLabel.move(112, 48);
    SetStatus(Green, QStringLiteral("waiting..."));
    QFont linkFont = Label3.font();
    linkFont.setUnderline(true);
    Label3.setFont(linkFont);
    Label3.setCursor(Qt::PointingHandCursor);
    PlaceLabel(Label3, 212, 48, WithoutScheme(QString::fromUtf8(HomePage)));

    PlaceSpeedButton(SpeedButton1, 317, 44, 22, 20, PixelGlyph(QStringLiteral("help")));
    SpeedButton1.setAutoRaise(true);
    SpeedButton1.setToolTip(QStringLiteral("What does this program do?"));

    PlaceEdit(OutputFilenameEdit, 0, 64, 281);
    ApplyColours();
    // One pixel shorter than drawn of old, so its lower border stays inside the window.
    CombineButton.setGeometry(285, 66, 55, 20);
    CombineButton.setText(QStringLiteral("Combine!"));
    CombineButton.setEnabled(false);
    CombineButton.installEventFilter(this);
    for (auto* edit : {&LeftChannelFilenameEdit, &RightChannelFilenameEdit, &OutputFilenameEdit}) edit->installEventFilter(this);

    // Screen readers: the labels name their edits; each control says what it
    // does and its keys.
    Label1.setBuddy(&LeftChannelFilenameEdit);
    Label2.setBuddy(&RightChannelFilenameEdit);
    Label4.setBuddy(&OutputFilenameEdit);
    const struct {
        QWidget& control;
        QString name;
        QString description;
    } described[] = {
        {LeftChannelFilenameEdit, QStringLiteral("Left channel file"),
         QStringLiteral("The left channel's WAV file. Return, Space or F4 chooses it (Ctrl+1)")},
        {RightChannelFilenameEdit, QStringLiteral("Right channel file"),
         QStringLiteral("The right channel's WAV file. Return, Space or F4 chooses it (Ctrl+2)")},
        {OutputFilenameEdit, QStringLiteral("Output file"),
         QStringLiteral("The stereo WAV file to write. Return or a double click chooses another name or folder")},
        {LeftOpenButton, QStringLiteral("Choose the left channel file"), QStringLiteral("Choose the left channel file (Ctrl+1)")},
        {RightOpenButton, QStringLiteral("Choose the right channel file"), QStringLiteral("Choose the right channel file (Ctrl+2)")},
        {UpDown1, QStringLiteral("Swap channels"), QStringLiteral("Swap the left and right channel files (Ctrl+Up or Ctrl+Down)")},
        {UpDown1.UpButton(), QStringLiteral("Swap channels"), QStringLiteral("Swap the left and right channel files (Ctrl+Up)")},
        {UpDown1.DownButton(), QStringLiteral("Swap channels"), QStringLiteral("Swap the left and right channel files (Ctrl+Down)")},
        {CombineButton, QStringLiteral("Combine!"),
         QStringLiteral("Interleave the two channel files into the output file (Space or Return)")},
        {SpeedButton1, QStringLiteral("What does this program do?"), QStringLiteral("Show what this program does (F1)")},
        {Label3, QStringLiteral("Home page"), QStringLiteral("Open %1 in the browser").arg(QString::fromUtf8(HomePage))},
        {ProgressLabel, QStringLiteral("Status"), QStringLiteral("What the window is doing")},
    };
    for (const auto& [control, name, description] : described) {
        control.setAccessibleName(name);
        control.setAccessibleDescription(description);
    }
    setAccessibleDescription(QStringLiteral("Interleaves a left and a right mono WAV file into one stereo WAV file. "
                                            "Ctrl+B opens the batch window, for folders, stem sets and splits"));

    OpenDialog1 = {TFileDialog::TKind::Open, WavFilter, QString(), QString(), QString(), {}};
    SaveDialog1 = {TFileDialog::TKind::Save, WavFilter, QStringLiteral("wav"), QString(), QString(), {}};

    // Controls without a hint of their own show the window's.
    setToolTip(WindowHint);
    for (auto* child : findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (child->toolTip().isEmpty()) child->setToolTip(WindowHint);
        child->setToolTipDuration(HintShownMilliseconds);
    }
    setToolTipDuration(HintShownMilliseconds);

    setTabOrder(&LeftChannelFilenameEdit, &RightChannelFilenameEdit);
    setTabOrder(&RightChannelFilenameEdit, &CombineButton);
    setTabOrder(&CombineButton, &OutputFilenameEdit);
    LeftChannelFilenameEdit.setFocus();
}

void TForm1::ConnectHandlers() {
    // While a combine runs, every command is refused.
    const auto guard = [this](void (TForm1::*handler)()) {
        return [this, handler] {
            if (!combining_) Guarded([&] { (this->*handler)(); });
        };
    };
    connect(&LeftOpenButton, &QToolButton::clicked, this, guard(&TForm1::LeftOpenButtonClick));
    connect(&RightOpenButton, &QToolButton::clicked, this, guard(&TForm1::RightOpenButtonClick));
    connect(&UpDown1, &TUpDown::Clicked, this, guard(&TForm1::UpDown1Click));
    connect(&SpeedButton1, &QToolButton::clicked, this, guard(&TForm1::SpeedButton1Click));
    connect(&Label3, &TClickableLabel::Clicked, this, guard(&TForm1::Label3Click));
    connect(&CombineButton, &QPushButton::clicked, this, guard(&TForm1::CombineButtonClick));

    // Keys for the commands that take no focus; none changes a text or the layout.
    const auto shortcut = [&](QKeySequence keys, void (TForm1::*handler)()) {
        connect(new QShortcut(keys, this), &QShortcut::activated, this, guard(handler));
    };
    shortcut(QKeySequence(Qt::CTRL | Qt::Key_1), &TForm1::LeftOpenButtonClick);
    shortcut(QKeySequence(Qt::CTRL | Qt::Key_2), &TForm1::RightOpenButtonClick);
    shortcut(QKeySequence(Qt::CTRL | Qt::Key_Up), &TForm1::SwapFromKey);
    shortcut(QKeySequence(Qt::CTRL | Qt::Key_Down), &TForm1::SwapFromKey);
    shortcut(QKeySequence(Qt::Key_F1), &TForm1::SpeedButton1Click);
    // Another window: nothing of this one changes, so a combine under way does not refuse it.
    connect(new QShortcut(BatchWindowKeys, this), &QShortcut::activated, this, [this] { emit BatchWindowAsked({}, false); });
}

void TForm1::Guarded(const std::function<void()>& handler) {
    try {
        handler();
    } catch (const std::exception& failure) {
        desktop_.ShowError(this, WithFullStop(TextFromNativeBytes(failure.what())));
    } catch (...) {
        desktop_.ShowError(this, QStringLiteral("An unexpected error occurred."));
    }
}

void TForm1::closeEvent(QCloseEvent* event) {
    // Closing during a combine stops the writer at its next block; the window
    // closes once it has removed what it made.
    if (combining_) {
        closeRequested_ = true;
        stopCombine_ = true;
        ShowProgressNow(QStringLiteral("stopping..."));
        event->ignore();
        return;
    }
    QWidget::closeEvent(event);
    emit Closed();
}

void TForm1::FormCreate() {
    setAcceptDrops(true);
}

void TForm1::LeftOpenButtonClick() {
    ChooseChannelFile(LeftChannelFilenameEdit);
}

void TForm1::RightOpenButtonClick() {
    ChooseChannelFile(RightChannelFilenameEdit);
}

// One dialog serves both buttons, so each opens where the last choice was made.
void TForm1::ChooseChannelFile(QLineEdit& edit) {
    if (desktop_.Execute(this, OpenDialog1)) {
        edit.setText(OpenDialog1.fileName);
        ChannelsChanged();
    }
    EnableIfBothChannelsSet();
}

// A name the program proposed for other channels would write this pair's
// audio under another recording's name, and a yes to replace a file was
// given for the channels of that moment. A name chosen in the save dialog stays.
void TForm1::ChannelsChanged() {
    replaceAgreed_ = false;
    if (!outputChosen_ && !LeftChannelFilenameEdit.text().isEmpty())
        OutputFilenameEdit.setText(StereoNameFor(LeftChannelFilenameEdit.text()));
}

bool TForm1::HasBothChannels() const {
    return !LeftChannelFilenameEdit.text().isEmpty() && !RightChannelFilenameEdit.text().isEmpty();
}

void TForm1::EnableIfBothChannelsSet() {
    if (!HasBothChannels()) return;
    UpDown1.setEnabled(true);
    CombineButton.setEnabled(true);
}

void TForm1::SwapFromKey() {
    if (UpDown1.isEnabled()) UpDown1Click();
}

void TForm1::ChooseOutputElsewhere() {
    QString proposed = OutputFilenameEdit.text();
    if (proposed.isEmpty() && !LeftChannelFilenameEdit.text().isEmpty()) proposed = StereoNameFor(LeftChannelFilenameEdit.text());
    SaveDialog1.fileName = proposed;
    SaveDialog1.title.clear();
    if (!desktop_.Execute(this, SaveDialog1)) return;
    OutputFilenameEdit.setText(SaveDialog1.fileName);
    outputChosen_ = true;
    // The dialog itself asked before taking the name of a file that exists.
    replaceAgreed_ = SaveDialog1.replaceConfirmed;
}

void TForm1::UpDown1Click() {
    const QString left = LeftChannelFilenameEdit.text();
    LeftChannelFilenameEdit.setText(RightChannelFilenameEdit.text());
    RightChannelFilenameEdit.setText(left);
    ChannelsChanged();
}

void TForm1::SpeedButton1Click() {
    const QStringList lines{
        QStringLiteral("What does Twinlace do?"),
        QString(),
        QStringLiteral("Twinlace takes two mono WAV files and interleaves them into one stereo WAV file."),
        QString(),
        QStringLiteral("Folders, stem sets (5.1, 7.1.4, ambisonics, a recorder's tracks) and splitting interleaved "
                       "files into mono files: the batch window (Ctrl+B)."),
        QString(),
        QString(),
        QStringLiteral("Where can I download the latest version?"),
        QString(),
        QString::fromUtf8(HomePage),
        QString(),
        QString(),
        QStringLiteral("Who can I complain to?"),
        QString(),
        QString::fromUtf8(ContactEmail),
        QString(),
        QString(),
        QStringLiteral("Is this software free?"),
        QString(),
        QStringLiteral("Yes, this software is free to use."),
    };
    desktop_.ShowMessage(this, lines.join(u'\n'));
}

void TForm1::Label3Click() {
    desktop_.OpenUrl(QUrl(QString::fromUtf8(HomePage)));
}

void TForm1::SetStatus(const QColor& colour, const QString& text, std::optional<int> percent) {
    statusColour_ = colour;
    ShowStatusColour();
    if (percent) ProgressLabel.ShowProgress(text, *percent);
    else ProgressLabel.ShowText(text);
    ProgressLabel.adjustSize();
    KeepLinkClearOfStatus();
}

void TForm1::ApplyColours() {
    const struct {
        QLineEdit& edit;
        QColor colour;
    } names[] = {{LeftChannelFilenameEdit, {0, 128, 128}}, {RightChannelFilenameEdit, {128, 0, 128}},
                 {OutputFilenameEdit, {0, 0, 128}}};
    const QColor base = palette().color(QPalette::Base);
    // A read-only edit shows no cursor, so the focused one is ringed in the highlight colour.
    const QColor ring = StandingOut(palette().color(QPalette::Highlight), base, FocusRingContrast);
    for (const auto& [edit, colour] : names) {
        // The style sheet first: setting one sets the edit's palette anew.
        edit.setStyleSheet(QStringLiteral("QLineEdit:focus { border: 2px solid %1; }").arg(ring.name()));
        SetTextColour(edit, QPalette::Text, ReadableOn(colour, base));
    }
    SetTextColour(Label3, QPalette::WindowText, ReadableOn(Blue, palette().color(QPalette::Window)));
    ShowStatusColour();
}

void TForm1::ShowStatusColour() {
    SetTextColour(ProgressLabel, QPalette::WindowText, ReadableOn(statusColour_, palette().color(QPalette::Window)));
}

void TForm1::changeEvent(QEvent* event) {
    if (event->type() == QEvent::PaletteChange) ApplyColours();
    QWidget::changeEvent(event);
}

// The link stands at its place unless a long status would run into it; then
// it moves right, as far as the help button allows, to keep a gap.
void TForm1::KeepLinkClearOfStatus() {
    constexpr int LinkLeft = 212, Gap = 6;
    const int clear = ProgressLabel.geometry().right() + 1 + Gap;
    const int room = SpeedButton1.x() - 1 - Label3.width();
    Label3.move(std::min(std::max(LinkLeft, clear), std::max(LinkLeft, room)), Label3.y());
}

// Return, Space or F4 on a channel edit opens its open dialog; Return on the
// output edit, or a double click on it, the save dialog.
bool TForm1::KeyOnEdit(QObject* edit, int key) {
    const bool opens = key == Qt::Key_Return || key == Qt::Key_Enter;
    void (TForm1::*command)() = nullptr;
    if (edit == &LeftChannelFilenameEdit && (opens || key == Qt::Key_Space || key == Qt::Key_F4))
        command = &TForm1::LeftOpenButtonClick;
    else if (edit == &RightChannelFilenameEdit && (opens || key == Qt::Key_Space || key == Qt::Key_F4))
        command = &TForm1::RightOpenButtonClick;
    else if (edit == &OutputFilenameEdit && opens)
        command = &TForm1::ChooseOutputElsewhere;
    if (command == nullptr) return false;
    if (!combining_) Guarded([&] { (this->*command)(); });
    return true;
}

// Return and Enter press a focused Combine!, as Space does.
bool TForm1::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (watched == &CombineButton && (key == Qt::Key_Return || key == Qt::Key_Enter) && CombineButton.isEnabled()) {
            CombineButton.click();
            return true;
        }
        if (watched != &CombineButton && static_cast<QKeyEvent*>(event)->modifiers() == Qt::NoModifier &&
            KeyOnEdit(watched, key))
            return true;
    }
    if (watched == &OutputFilenameEdit && event->type() == QEvent::MouseButtonDblClick) return KeyOnEdit(watched, Qt::Key_Return);
    return QWidget::eventFilter(watched, event);
}

}  // namespace twinlace
