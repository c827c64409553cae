// The names, the status, the link and the focus rings read on a light and on
// a dark desktop: measured on the window as drawn.
#include "Contrast.h"
#include "FormFixture.h"

#include <QApplication>
#include <QStyleFactory>

namespace twinlace::test {
namespace {

// A dark desktop as the Fusion style is commonly dressed for one.
QPalette DarkPalette() {
    QPalette dark;
    // The light window's counterpart to this palette is whatever palette the application starts
    // with, which the light test takes to be a light one.
    const QColor face(53, 53, 53), base(42, 42, 42), text(240, 240, 240);
    dark.setColor(QPalette::Window, face);
    dark.setColor(QPalette::Button, face);
    dark.setColor(QPalette::Base, base);
    dark.setColor(QPalette::AlternateBase, face);
    for (const auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText, QPalette::BrightText})
        dark.setColor(role, text);
    dark.setColor(QPalette::Highlight, QColor(42, 130, 218));
    dark.setColor(QPalette::HighlightedText, Qt::black);
    dark.setColor(QPalette::Link, QColor(42, 130, 218));
    // Without a group, setColor sets a role for the active, inactive and disabled groups alike.
    // The disabled greys must therefore follow the loop above, or it would overwrite them with the
    // near-white text.
    for (const auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        dark.setColor(QPalette::Disabled, role, QColor(127, 127, 127));
    return dark;
}

// Backgrounds and the focus ring are read from grabbed pixels, text colours from the palette,
// since a pixel of antialiased text can be a blend.
class ContrastTest : public FormFixture {
protected:
    void SetUp() override {
        // Kept before a test can change it: the application palette is shared by the whole
        // process.
        before_ = QApplication::palette();
        FormFixture::SetUp();
        QApplication::setActiveWindow(&form);
        // A widget has keyboard focus only in the active window, so without activation the ring
        // could not be measured.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    }
    // Runs after a failed assertion too, so a dark palette does not reach the next test.
    void TearDown() override { QApplication::setPalette(before_); }

    // The colour drawn at `point` of `widget`.
    static QColor Drawn(QWidget& widget, QPoint point) { return widget.grab().toImage().pixelColor(point * widget.devicePixelRatio()); }

    void ExpectReadable(const char* theme) {
        QCoreApplication::processEvents();
        for (auto* edit : {&form.LeftChannelFilenameEdit, &form.RightChannelFilenameEdit, &form.OutputFilenameEdit}) {
            const QColor background = Drawn(*edit, {edit->width() - 4, 3});  // above any text
            // Naming the active group keeps the answer independent of whether the edit is enabled
            // or its window active just now.
            const QColor text = edit->palette().color(QPalette::Active, QPalette::Text);
            EXPECT_GE(ContrastRatio(text, background), 4.5)
                << theme << ' ' << edit->accessibleName().toStdString() << ' ' << text.name().toStdString() << " on "
                << background.name().toStdString();
        }
        const QColor face = Drawn(form, {170, 44});
        // The ring of a focused Combine!, against the window and the button's face.
        QWidget& button = form.CombineButton;
        // A disabled widget cannot take focus, so enabling comes first. The button stays enabled
        // after the check.
        button.setEnabled(true);
        button.setFocus();
        // Sampled on the left edge, halfway down: row 12 for a height of 25. The two checks below
        // step two pixels out to the window and three pixels in to the face.
        const QColor ring = Drawn(button, {0, button.height() / 2});
        EXPECT_GE(ContrastRatio(ring, Drawn(form, {button.x() - 2, button.y() + button.height() / 2})), 3.0) << theme;
        EXPECT_GE(ContrastRatio(ring, Drawn(button, {3, button.height() / 2})), 3.0) << theme;
        for (auto* label : std::initializer_list<QLabel*>{&form.ProgressLabel, &form.Label3}) {
            const QColor text = label->palette().color(QPalette::Active, QPalette::WindowText);
            // On a light face the labels are held to no ratio; the light test pins their exact
            // colours instead.
            if (IsDark(face)) {
                EXPECT_GE(ContrastRatio(text, face), 4.5) << theme << ' ' << label->text().toStdString();
            }
        }
    }

    QPalette before_;
};

TEST_F(ContrastTest, OnALightDesktopTheChosenColoursStay) {
    ExpectReadable("light");
    EXPECT_EQ(form.LeftChannelFilenameEdit.palette().color(QPalette::Text), QColor(0, 128, 128));
    EXPECT_EQ(form.RightChannelFilenameEdit.palette().color(QPalette::Text), QColor(128, 0, 128));
    EXPECT_EQ(form.OutputFilenameEdit.palette().color(QPalette::Text), QColor(0, 0, 128));
    EXPECT_EQ(StatusColour(), TForm1::Green);
    EXPECT_EQ(form.Label3.palette().color(QPalette::WindowText), TForm1::Blue);
}

TEST_F(ContrastTest, OnADarkDesktopLighterTintsOfTheSameHues) {
    QApplication::setPalette(DarkPalette());
    ExpectReadable("dark");
    const struct {
        QWidget* control;
        QPalette::ColorRole role;
        QColor chosen;
    } tinted[] = {
        {&form.LeftChannelFilenameEdit, QPalette::Text, {0, 128, 128}},
        {&form.RightChannelFilenameEdit, QPalette::Text, {128, 0, 128}},
        {&form.OutputFilenameEdit, QPalette::Text, {0, 0, 128}},
        {&form.ProgressLabel, QPalette::WindowText, TForm1::Green},
        {&form.Label3, QPalette::WindowText, TForm1::Blue},
    };
    for (const auto& [control, role, chosen] : tinted) {
        const QColor shown = control->palette().color(role);
        // Hue runs from 0 to 1, so 0.01 allows 3.6 degrees. Teal (0, 128, 128) has hue 0.5 and
        // lightness 0.25: its tint must lie within 0.49 to 0.51 and be lighter than 0.25.
        EXPECT_NEAR(shown.hslHueF(), chosen.hslHueF(), 0.01) << shown.name().toStdString();
        EXPECT_GT(shown.lightnessF(), chosen.lightnessF());
    }
    // A status set while dark is tinted too, and the light desktop brings the chosen colours back.
    form.LeftChannelFilenameEdit.setText(Name("missing.L.wav"));
    form.RightChannelFilenameEdit.setText(Name("missing.R.wav"));
    form.CombineButton.setEnabled(true);
    // Neither file exists, so the press stops at opening and the failure must show within the
    // click, with no wait.
    QTest::mouseClick(&form.CombineButton, Qt::LeftButton);
    EXPECT_EQ(form.ProgressLabel.text(), "starting...");
    ExpectReadable("dark, after a press");
    QApplication::setPalette(before_);
    QCoreApplication::processEvents();
    EXPECT_EQ(form.LeftChannelFilenameEdit.palette().color(QPalette::Text), QColor(0, 128, 128));
}

}  // namespace
}  // namespace twinlace::test
