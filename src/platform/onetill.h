#pragma once

#include <QObject>
#include <QString>

#include <functional>
#include <memory>

class QLocalServer;

// One till per register: a start for a data folder in which this user's till already runs hands
// itself to that till, which brings its windows to the front, and ends. The till listens on a
// local socket in the user's runtime folder ($XDG_RUNTIME_DIR, else the temp folder) named after
// the user and the folder's canonical path, so nothing is written into the data folder, and a
// socket left by a till that crashed is taken over by the next start.
class OneTill : public QObject {
public:
    explicit OneTill(const QString &dataFolder);
    ~OneTill() override;
    OneTill(const OneTill &) = delete;
    OneTill &operator=(const OneTill &) = delete;

    // True when a running till took this start over: the program then ends.
    bool handedOver() const { return handedOver_; }
    // What a later start asks of this till.
    void onLaterStart(std::function<void()> bringToFront);

private:
    bool handedOver_ = false;
    std::unique_ptr<QLocalServer> server_;
    std::function<void()> bringToFront_;
};
