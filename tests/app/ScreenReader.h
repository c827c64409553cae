#pragma once

#include <QAccessible>
#include <QObject>
#include <QStringList>
#include <QtGui/private/qguiapplication_p.h>
#include <qpa/qplatformaccessibility.h>
#include <qpa/qplatformintegration.h>

#include <gtest/gtest.h>

#include <map>
#include <vector>

namespace twinlace::test {

// Listens as a screen reader does while it lives: Qt then sends its events,
// recorded here as the platform's bridge would receive them.
class TScreenReader {
public:
    TScreenReader() {
        heard_ = this;
        QAccessible::installUpdateHandler(Record);
        SetListening(true);
    }
    ~TScreenReader() {
        SetListening(false);
        QAccessible::installUpdateHandler(nullptr);
        heard_ = nullptr;
    }
    TScreenReader(const TScreenReader&) = delete;
    TScreenReader& operator=(const TScreenReader&) = delete;

    std::map<QObject*, QStringList> textUpdates;  // by object: each text announced
    std::vector<QObject*> focused;                // each object that took the focus, in order
    // Cells whose name changed, by the table's object: "row,column".
    std::map<QObject*, QStringList> namesChanged;

private:
    static void SetListening(bool listening) {
        QPlatformAccessibility* platform = QGuiApplicationPrivate::platformIntegration()->accessibility();
        ASSERT_NE(platform, nullptr);
        platform->setActive(listening);
        ASSERT_EQ(QAccessible::isActive(), listening);
    }
    static void Record(QAccessibleEvent* event) {
        if (heard_ == nullptr) return;
        switch (event->type()) {
        case QAccessible::TextUpdated:
            heard_->textUpdates[event->object()].push_back(static_cast<QAccessibleTextUpdateEvent*>(event)->textInserted());
            break;
        case QAccessible::Focus: heard_->focused.push_back(event->object()); break;
        case QAccessible::NameChanged:
            if (QAccessibleInterface* changed = event->accessibleInterface(); changed && changed->tableCellInterface()) {
                const QAccessibleTableCellInterface* cell = changed->tableCellInterface();
                heard_->namesChanged[cell->table()->object()].push_back(
                    QStringLiteral("%1,%2").arg(cell->rowIndex()).arg(cell->columnIndex()));
            }
            break;
        default: break;
        }
    }
    static inline TScreenReader* heard_ = nullptr;
};

}  // namespace twinlace::test
