#pragma once

// A small reference model of the checkout, and random sequences of what a cashier, a scanner and
// the staff who edit the data folder do, driven through the real windows and checked against the
// model after every step.

#include "testsupport.h"

#include <QColor>
#include <QDateTime>
#include <QSize>
#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

// What a cashier sees of the program, and the state that decides how it goes on. The model
// predicts it; the windows are read into it; the two must be equal after every step.
struct Observed {
    QStringList receipt;
    QString itemName, itemPrice, subtotal;
    QColor subtotalColour;
    QString code;               // the code field's text
    bool codeSelected = false;  // all of it selected, so that the next scan replaces it
    bool codeHasFocus = true;   // where the scanner types
    bool watching = false;      // Timer1
    bool lookupPending = false; // Timer2
    bool storno = false;
    bool checkoutShown = false, cashierShown = false, codeEnabled = false;
    QSize picture, cashierPicture;
    bool operator==(const Observed &) const = default;
};

Observed observeWindows();
// The state as far as a cashier can tell: the code field's selection and focus count only while
// the field is enabled.
Observed asTheCashierSees(Observed state);
// The fields in which two observations differ, for a failure message.
QString differences(const Observed &expected, const Observed &actual);

// The timers' handlers in the order the running timers would fire them: the watch, the lookup
// (a second later), the subtotal colour, the clock, the cashier picture. A stopped timer does
// not tick.
void tickRunningTimers();
// What the event loop does between events and a test that calls the handlers does not: the
// posted events (layout, painting, deferred deletion) are delivered.
void deliverPostedEvents();

// Whether the lookup's handler runs now, called through tickRunningTimers: a report that it makes
// must find its timer stopped (a message box runs the event loop, where the timer would fire
// again).
bool lookupHandlerRuns();

// A data folder's file as the model holds it: absent, a directory in its place, or bytes.
struct ModelFile {
    enum class Kind { Missing, Directory, Bytes } kind = Kind::Missing;
    std::string bytes;
};

struct ExpectedReport {
    enum class Match { Exact, Contains, Any };
    QString text;
    Match match = Match::Exact;
    bool matches(const QString &report) const;
    QString describe() const;
};

// A tone of 0 Hz stands for "some tone of its own" (the unknown code's).
using ExpectedTone = Tone;

// The clock read before and after a step: a settlement shows one of the two readings.
struct ClockReadings {
    QDateTime before, after;
    static ClockReadings around(const std::function<void()> &action);
};

// The reference model: the program's behaviour, as simply as it can be written, over the model's
// own copy of the data folder.
class CheckoutModel {
public:
    Observed state;
    std::vector<ExpectedReport> reports; // of the current step
    std::vector<ExpectedTone> tones;     // of the current step
    std::map<std::string, ModelFile> files;
    std::map<std::string, QSize> pictureSizes; // of the picture files whose bytes are good
    QString cashierName = QStringLiteral("Ředivoj"), registerNumber = QStringLiteral("24");
    bool cashierIsMan = true;

    void type(const QString &keys);
    // The scanner's terminator after a code (Tab or Enter): a code long enough is looked up now.
    void endCode();
    // A command given behind a code that waits for its lookup looks the code up first; false when
    // that lookup failed, which ends the command.
    bool lookUpBeforeCommand();
    void watchTick();
    void round();
    void setStorno(bool storno);
    void newPurchase();
    void settle(const ClockReadings &clock, const QStringList &shownReceipt);
    void changeCashier();
    void signIn();

private:
    bool lookUp();
    bool lookUpNow();
    void keepCodeForNextScan();
    bool fillReceiptHeader();
    bool loadPicture(QSize &pane, const QString &path, bool report = true);
    void cashierPictureTick();
    void report(const ExpectedReport &expected);

    bool rearmOnChange_ = false;     // a failed lookup: the watch starts at the field's next change
    QString reportedCashierPicture_; // the cashier picture whose failure was reported
};

// How often each kind of step comes. Faults need writing to the data folder; a profile without
// them suits a folder that must stay as it is.
struct Profile {
    int scan = 45, mode = 8, newPurchase = 7, settle = 6, changeCashier = 4, fault = 25, idle = 5;
    int signIn = 45, editCashier = 25; // while signed out, with fault and idle
    // What a fault does to its file: put back as it was, replaced by another good one, deleted,
    // truncated, made a directory, given binary bytes.
    std::array<int, 6> faultKinds = {25, 20, 12, 15, 8, 20};
    int hugeLinePerMille = 3;                    // of the faults: a product list of one 10 MB line
    std::array<int, 3> scanKinds = {70, 15, 15}; // a listed code, one of no record, a short one
    int badRecordPercent = 12; // of a product list's records: a price or picture that fails
    // every code listed once with an ordinary name, price and picture, as on a good day
    bool tidyProductList = false;
    int stepsPerSequence = 20;
};
Profile chaosProfile();
// A day at the till: mostly scans, a purchase every twenty or so, few edits of the files.
Profile dayProfile();

// One sequence: a fresh program in a fresh data folder, random steps from a seed, each checked.
class ModelRun {
public:
    ModelRun(std::uint64_t seed, const Profile &profile);
    ~ModelRun();
    ModelRun(const ModelRun &) = delete;
    ModelRun &operator=(const ModelRun &) = delete;

    // Generates, performs and checks one step; false when the windows and the model part ways.
    // After that the model takes the windows' state and the sequence can go on.
    bool step();
    // Runs the profile's number of steps and the closing steps, up to the first mismatch.
    bool run();
    // The closing steps: the files put right, a sign-in if needed, and two scans of a listed
    // code, the last of which must be accepted.
    bool finish();

    // The first mismatch, with the steps that led to it; empty while there is none.
    const QString &failure() const { return failure_; }
    int mismatches() const { return mismatches_; }
    int steps() const { return steps_; }
    int scans() const { return scans_; }
    int faults() const { return faults_; }
    int reports() const { return reports_; }
    void setVerbose(bool verbose) { verbose_ = verbose; }

    struct Step; // what one step does

private:
    Step generate();
    void generateFault(Step &step);
    void perform(const Step &step);
    bool check(const QString &what);
    void fail(const QString &problem);
    void writeStartingFolder();

    std::uint64_t seed_;
    Profile profile_;
    std::mt19937_64 random_;
    std::unique_ptr<Checkout> checkout_;
    CheckoutModel model_;
    std::map<std::string, ModelFile> startingFiles_;
    std::map<std::string, QSize> startingSizes_;
    QString failure_;
    QStringList log_;
    int steps_ = 0, scans_ = 0, faults_ = 0, reports_ = 0, mismatches_ = 0;
    int reportsWithLookupRunning_ = 0;
    bool verbose_ = false;
};

// The environment's word on how many sequences to run, and which one alone.
std::optional<std::uint64_t> seedFromEnvironment(const char *name);
