#pragma once

#include <QToolButton>
#include <QWidget>

namespace twinlace {

// A vertical pair of arrow buttons over a bounded position. Holding an arrow
// repeats its step; a step that would leave the range does nothing, and
// Clicked is emitted only when the position changed.
class TUpDown : public QWidget {
    Q_OBJECT
public:
    enum class TButton { Up, Down };

    explicit TUpDown(QWidget* parent = nullptr);

    void SetRange(int minimum, int maximum);
    void SetPosition(int position);
    void SetIncrement(int increment);
    int Position() const { return position_; }

    QToolButton& UpButton() { return up_; }
    QToolButton& DownButton() { return down_; }

signals:
    void Clicked(twinlace::TUpDown::TButton button);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void Step(TButton button);

    QToolButton up_;
    QToolButton down_;
    int minimum_ = 0;
    int maximum_ = 100;
    int position_ = 0;
    int increment_ = 1;
};

}  // namespace twinlace
