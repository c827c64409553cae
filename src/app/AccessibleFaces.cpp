/*
 * Gives screen readers their view of the program's labels: a clickable label as a link that can be
 * pressed, text labels as readable text. Once the factory is installed, Qt calls it when it needs
 * an interface for an object, and the object's class decides which face it gets. The faces keep no
 * copy of the text but ask the widget each time, so an answer is never stale.
 */
#include "AccessibleFaces.h"

#include "ClickableLabel.h"
#include "StatusLabel.h"

#include <QAccessibleWidget>

namespace twinlace {
namespace {

// The home-page label reads as a link and is pressed as one.
class TLinkFace : public QAccessibleWidget {
public:
    explicit TLinkFace(TClickableLabel* label) : QAccessibleWidget(label, QAccessible::Link) {}

    QString text(QAccessible::Text kind) const override {
        // A name set on the widget wins; the visible text stands in only when there is none.
        if (kind == QAccessible::Name && widget()->accessibleName().isEmpty()) return Label()->text();
        return QAccessibleWidget::text(kind);
    }
    QStringList actionNames() const override { return {pressAction()}; }
    void doAction(const QString& action) override {
        // A client can ask for the press whatever the widget's state, so a disabled label has to
        // be refused here.
        if (action == pressAction() && widget()->isEnabled()) Label()->Click();
    }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

private:
    TClickableLabel* Label() const { return static_cast<TClickableLabel*>(widget()); }
};

// A label's text as read-only text: screen readers read it on demand, beside
// the name that says what it is; a status also announces its changes
// (TStatusLabel sends them).
class TTextFace : public QAccessibleWidget, public QAccessibleTextInterface {
public:
    TTextFace(TTextLabel* label, QAccessible::Role role) : QAccessibleWidget(label, role) {}

    // The text interface is a second base at its own address, and a void pointer loses its type,
    // so the cast must pick that base first. Without this override Qt would find no text
    // interface.
    void* interface_cast(QAccessible::InterfaceType type) override {
        if (type == QAccessible::TextInterface) return static_cast<QAccessibleTextInterface*>(this);
        return QAccessibleWidget::interface_cast(type);
    }
    QString text(QAccessible::Text kind) const override {
        if (kind == QAccessible::Value) return Text();
        return QAccessibleWidget::text(kind);
    }

    void selection(int, int* start, int* end) const override { *start = *end = 0; }
    int selectionCount() const override { return 0; }
    void addSelection(int, int) override {}
    void removeSelection(int) override {}
    void setSelection(int, int, int) override {}
    int cursorPosition() const override { return 0; }
    void setCursorPosition(int) override {}
    // The end is exclusive: 2 to 5 of "Ready" gives "ady".
    QString text(int start, int end) const override { return Text().mid(start, end - start); }
    int characterCount() const override { return int(Text().size()); }
    QRect characterRect(int) const override { return {}; }
    int offsetAtPoint(const QPoint&) const override { return -1; }
    void scrollToSubstring(int, int) override {}
    // The whole text is reported as one run without attributes, whatever the offset, so a client
    // stepping from run to run gets to the end at once.
    QString attributes(int, int* start, int* end) const override {
        *start = 0;
        *end = characterCount();
        return {};
    }

private:
    QString Text() const { return static_cast<QLabel*>(widget())->text(); }
};

// The class name goes unused because the casts also accept derived classes. Qt owns the face
// returned; null leaves the object to Qt's other factories.
QAccessibleInterface* FaceFor(const QString&, QObject* object) {
    if (auto* link = qobject_cast<TClickableLabel*>(object)) return new TLinkFace(link);
    // Tested before the plain text label: a status label is one too, and would otherwise be given
    // the static text role.
    if (auto* status = qobject_cast<TStatusLabel*>(object)) return new TTextFace(status, QAccessible::StatusBar);
    if (auto* label = qobject_cast<TTextLabel*>(object)) return new TTextFace(label, QAccessible::StaticText);
    return nullptr;
}

}  // namespace

// Belongs before a client first asks about these labels, since Qt keeps the interface it has
// already made for an object.
void InstallAccessibleFaces() {
    QAccessible::installFactory(FaceFor);
}

}  // namespace twinlace
