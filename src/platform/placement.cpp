#include "platform/placement.h"

#include <QElapsedTimer>
#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <algorithm>

namespace {

int placedOnAxis(int start, int length, int areaStart, int areaLength)
{
    const int areaEnd = areaStart + areaLength;
    return std::max(areaStart, std::min(start, areaEnd - length));
}

// Placed as the window shows, before it is on the screen, and again when the window system has
// put it there: a window's frame (the title bar, the borders) is known only once the window
// manager has framed it.
class OnScreenKeeper : public QObject {
public:
    explicit OnScreenKeeper(QWidget *window) : QObject(window), window_(window)
    {
        window->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Show)
            sinceShown_.start();
        const bool framed = event->type() == QEvent::Move && sinceShown_.isValid() &&
                            sinceShown_.elapsed() < framingMs;
        if (event->type() == QEvent::Show || framed)
            place();
        return false;
    }

private:
    void place()
    {
        const QRect frame = window_->frameGeometry();
        const QScreen *screen = QGuiApplication::screenAt(frame.topLeft());
        if (!screen)
            screen = window_->screen();
        const QPoint inwards = placedWithin(frame, screen->availableGeometry()) - frame.topLeft();
        if (!inwards.isNull())
            window_->move(window_->pos() + inwards);
    }

    // Moves later than this after the showing are the cashier's own.
    static constexpr int framingMs = 1000;

    QWidget *window_;
    QElapsedTimer sinceShown_;
};

} // namespace

QPoint placedWithin(const QRect &frame, const QRect &available)
{
    return {placedOnAxis(frame.x(), frame.width(), available.x(), available.width()),
            placedOnAxis(frame.y(), frame.height(), available.y(), available.height())};
}

void keepOnScreen(QWidget *window)
{
    new OnScreenKeeper(window);
}
