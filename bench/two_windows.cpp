// The baseline for idle CPU and memory: a Qt Widgets program with two windows of the checkout's
// sizes, a few controls each, and no timers.

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWidget>

namespace {

void fill(QWidget &window, const QString &title, const QRect &geometry, const QString &button)
{
    window.setWindowTitle(title);
    window.setGeometry(geometry);
    auto *layout = new QVBoxLayout(&window);
    layout->addWidget(new QLabel(title));
    layout->addWidget(new QLineEdit);
    layout->addWidget(new QPushButton(button));
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    QWidget checkout;
    fill(checkout, "Checkout", QRect(429, 133, 598, 353), "New purchase");
    QWidget cashier;
    fill(cashier, "Cashier", QRect(432, 167, 304, 167), "Sign in");
    checkout.show();
    cashier.show();
    return application.exec();
}
