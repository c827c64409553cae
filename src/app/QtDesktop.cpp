#include "QtDesktop.h"

#include <QDesktopServices>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>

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

bool TQtDesktop::Execute(QWidget* owner, TFileDialog& settings) {
    const bool saving = settings.kind == TFileDialog::TKind::Save;
    QFileDialog dialog(owner);
    dialog.setNameFilter(settings.filter);
    dialog.setAcceptMode(saving ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::AnyFile);  // a typed name that does not exist is taken
    dialog.setDefaultSuffix(settings.defaultExtension);
    if (!settings.fileName.isEmpty()) {
        const QFileInfo start(settings.fileName);
        dialog.setDirectory(start.absolutePath());
        dialog.selectFile(start.fileName());
    }
    for (;;) {
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return false;
        const QString chosen = dialog.selectedFiles().constFirst();
        if (saving && IsReadOnlyFile(chosen)) {
            ShowBox(&dialog, QMessageBox::Warning, chosen + QStringLiteral(" is read-only. Choose another name."));
            continue;
        }
        settings.fileName = QDir::toNativeSeparators(chosen);
        return true;
    }
}

void TQtDesktop::OpenUrl(const QUrl& url) {
    QDesktopServices::openUrl(url);
}

}  // namespace twinlace
