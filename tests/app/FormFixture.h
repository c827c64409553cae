#pragma once

#include "MainForm.h"
#include "ScriptedDesktop.h"
#include "TempDir.h"
#include "WavBytes.h"

#include <QCoreApplication>
#include <QDropEvent>
#include <QMimeData>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>

// Readable QStrings in test failures.
inline void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}

namespace twinlace::test {

// Records the status label's text each time it is painted, and the narrowest
// gap it left before the link.
class TPaintRecorder : public QObject {
public:
    explicit TPaintRecorder(const QWidget& link) : link_(link) {}

    QStringList painted;
    int narrowestGap = 1000;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint) {
            const auto* label = static_cast<QLabel*>(watched);
            painted.push_back(label->text());
            narrowestGap = std::min(narrowestGap, link_.x() - (label->geometry().right() + 1));
        }
        return false;
    }

private:
    const QWidget& link_;
};

// A real window, shown on the offscreen platform, with a scripted user and a
// folder of real files.
class FormFixture : public ::testing::Test {
protected:
    TTempDir dir;
    TScriptedDesktop desktop;
    TForm1 form{desktop};
    TPaintRecorder paints{form.Label3};

    void SetUp() override {
        form.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
        form.ProgressLabel.installEventFilter(&paints);
    }

    // The writer runs on a thread of its own: lets the window run until it has ended.
    void WaitForCombine() {
        ASSERT_TRUE(QTest::qWaitFor([this] { return !form.IsCombining(); }, 30000)) << "the combine never ended";
        QCoreApplication::processEvents();
    }

    QString Name(const QString& file) const { return QString::fromStdString((dir / file.toStdString()).string()); }

    // Two mono 16-bit files holding "L0L1" and "R0R1".
    void WritePair(const QString& left, const QString& right) {
        WriteBytes(dir / left.toStdString(), MonoPcm("L0L1"));
        WriteBytes(dir / right.toStdString(), MonoPcm("R0R1"));
    }

    std::string Bytes(const QString& file) const { return ReadBytes(dir / file.toStdString()); }

    // Drops the addresses on the window as the desktop would, and lets the
    // window handle the drop.
    void Drop(const QList<QUrl>& urls) {
        QMimeData data;
        data.setUrls(urls);
        const QPoint inside(170, 40);
        QDragEnterEvent enter(inside, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&form, &enter);
        ASSERT_TRUE(enter.isAccepted());
        QDropEvent drop(QPointF(inside), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&form, &drop);
        EXPECT_TRUE(drop.isAccepted());
        QCoreApplication::processEvents();
        WaitForCombine();
    }

    void DropFiles(const QStringList& files) {
        QList<QUrl> urls;
        for (const auto& file : files) urls.push_back(QUrl::fromLocalFile(Name(file)));
        Drop(urls);
    }

    QStringList Names() const {
        return {form.LeftChannelFilenameEdit.text(), form.RightChannelFilenameEdit.text(),
                form.OutputFilenameEdit.text()};
    }

    QColor StatusColour() const { return form.ProgressLabel.palette().color(QPalette::WindowText); }

    bool ControlsEnabled() const {
        EXPECT_EQ(form.CombineButton.isEnabled(), form.UpDown1.isEnabled());
        return form.CombineButton.isEnabled();
    }
};

}  // namespace twinlace::test
