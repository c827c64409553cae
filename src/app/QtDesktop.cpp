#include "QtDesktop.h"

#include <QDesktopServices>
#include <QFileDialog>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLineEdit>
#include <QRegularExpression>
#include <QMessageBox>
#include <QPushButton>
#include <QShortcut>

#include <optional>

namespace twinlace {
namespace {

void ShowBox(QWidget* owner, QMessageBox::Icon icon, const QString& text) {
    QMessageBox box(icon, QStringLiteral("Twinlace"), text, QMessageBox::Ok, owner);
    // Plain text: a file name holding '&' or '<' is shown as it is.
    box.setTextFormat(Qt::PlainText);
    box.setDefaultButton(QMessageBox::Ok);
    box.setEscapeButton(QMessageBox::Ok);
    box.exec();
}

// Qt's own dialog can lose a name typed or pasted quickly: its completion list
// pops up over the name field, takes the Return or a completion replaces what
// was typed, or Open is still disabled while the folder is read. So the name
// field completes nothing, and Return in it takes a typed file name at once;
// a folder, a pattern or an empty field is left to the dialog.
class TTypedNameTaker : public QObject {
public:
    explicit TTypedNameTaker(QFileDialog& dialog) : dialog_(dialog) {
        nameField_ = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        if (nameField_ == nullptr) return;
        nameField_->setCompleter(nullptr);
        nameField_->installEventFilter(this);
    }

    std::optional<QString> taken;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() != QEvent::KeyPress) return false;
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key != Qt::Key_Return && key != Qt::Key_Enter) return false;
        const QString text = nameField_->text();
        if (text.isEmpty() || text.contains(QRegularExpression(QStringLiteral("[*?\\[]")))) return false;
        const QFileInfo typed(dialog_.directory().absoluteFilePath(text));
        if (typed.isDir()) return false;
        taken = typed.absoluteFilePath();
        static_cast<QDialog&>(dialog_).done(QDialog::Accepted);
        return true;
    }

private:
    QFileDialog& dialog_;
    QLineEdit* nameField_ = nullptr;
};

bool IsReadOnlyFile(const QString& fileName) {
    const QFileInfo info(fileName);
    return info.exists() && !info.isWritable();
}

}  // namespace

void TQtDesktop::ShowMessage(QWidget* owner, const QString& text) {
    ShowBox(owner, QMessageBox::NoIcon, text);
}

void TQtDesktop::ShowError(QWidget* owner, const QString& text) {
    ShowBox(owner, QMessageBox::Critical, text);
}

bool TQtDesktop::Offer(QWidget* owner, const QString& text, const TOffer& offer) {
    QMessageBox box(QMessageBox::NoIcon, QStringLiteral("Twinlace"), text, QMessageBox::Ok, owner);
    box.setTextFormat(Qt::PlainText);
    box.setInformativeText(offer.offer);
    QPushButton* onward = box.addButton(offer.wayOn, QMessageBox::AcceptRole);
    const QString keys = offer.keys.toString(QKeySequence::NativeText);
    onward->setToolTip(keys);
    onward->setAccessibleDescription(offer.offer + QStringLiteral(" (") + keys + QLatin1Char(')'));
    QObject::connect(new QShortcut(offer.keys, &box), &QShortcut::activated, onward, &QPushButton::click);
    box.setDefaultButton(QMessageBox::Ok);
    box.setEscapeButton(QMessageBox::Ok);
    box.exec();
    return box.clickedButton() == onward;
}

bool TQtDesktop::Ask(QWidget* owner, const QString& question) {
    QMessageBox box(QMessageBox::Question, QStringLiteral("Twinlace"), question, QMessageBox::Yes | QMessageBox::No, owner);
    box.setTextFormat(Qt::PlainText);
    box.setDefaultButton(QMessageBox::No);
    box.setEscapeButton(QMessageBox::No);
    return box.exec() == QMessageBox::Yes;
}

namespace {

// Several files or a folder: Qt's own dialog, as it is.
bool ExecuteChoice(QWidget* owner, TFileDialog& settings) {
    QFileDialog dialog(owner);
    const bool folder = settings.kind == TFileDialog::TKind::Folder;
    dialog.setFileMode(folder ? QFileDialog::Directory : QFileDialog::ExistingFiles);
    if (folder) dialog.setOption(QFileDialog::ShowDirsOnly);
    else dialog.setNameFilter(settings.filter);
    if (!settings.title.isEmpty()) dialog.setWindowTitle(settings.title);
    if (!settings.fileName.isEmpty()) dialog.setDirectory(settings.fileName);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return false;
    settings.fileNames.clear();
    for (const QString& chosen : dialog.selectedFiles()) settings.fileNames.push_back(QDir::toNativeSeparators(chosen));
    settings.fileName = settings.fileNames.constFirst();
    return true;
}

}  // namespace

bool TQtDesktop::Execute(QWidget* owner, TFileDialog& settings) {
    if (settings.kind == TFileDialog::TKind::Files || settings.kind == TFileDialog::TKind::Folder)
        return ExecuteChoice(owner, settings);
    const bool saving = settings.kind == TFileDialog::TKind::Save;
    QFileDialog dialog(owner);
    dialog.setNameFilter(settings.filter);
    dialog.setAcceptMode(saving ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::AnyFile);  // a typed name that does not exist is taken
    dialog.setDefaultSuffix(settings.defaultExtension);
    if (!settings.title.isEmpty()) dialog.setWindowTitle(settings.title);
    if (!settings.fileName.isEmpty()) {
        const QFileInfo start(settings.fileName);
        dialog.setDirectory(start.absolutePath());
        dialog.selectFile(start.fileName());
    }
    // Saving keeps the dialog's own Return: it adds the extension and asks before replacing.
    std::optional<TTypedNameTaker> typedName;
    if (!saving) typedName.emplace(dialog);
    for (;;) {
        if (dialog.exec() != QDialog::Accepted) return false;
        if (typedName && typedName->taken) {
            settings.fileName = QDir::toNativeSeparators(*typedName->taken);
            return true;
        }
        if (dialog.selectedFiles().isEmpty()) return false;
        const QString chosen = dialog.selectedFiles().constFirst();
        if (saving && IsReadOnlyFile(chosen)) {
            ShowBox(&dialog, QMessageBox::Warning, chosen + QStringLiteral(" is read-only. Choose another name."));
            continue;
        }
        settings.fileName = QDir::toNativeSeparators(chosen);
        settings.replaceConfirmed = saving && QFileInfo::exists(chosen);
        return true;
    }
}

void TQtDesktop::OpenUrl(const QUrl& url) {
    QDesktopServices::openUrl(url);
}

}  // namespace twinlace
