// The receipt header fill over an arbitrary template: the windows are built once, as the entry
// builds them, and every input becomes the template in a data folder of its own.
#include "checks.h"
#include "plainlines.h"
#include "support.h"

#include "datafiles/cp1250.h"
#include "datafiles/datafolder.h"
#include "datafiles/error.h"
#include "platform/errorreport.h"
#include "platform/receipt.h"
#include "windows/Unit1.h"
#include "windows/Unit2.h"
#include "windows/program.h"
#include "windows/receipttexts.h"

#include <QApplication>

#include <unistd.h>

namespace {

// The data folder is the working directory while the header is filled, and only then.
class InScratchDirectory {
public:
    InScratchDirectory()
    {
        require(::getcwd(previous_, sizeof previous_) != nullptr,
                "cannot read the working directory");
        require(::chdir(scratchDirectory().c_str()) == 0, "cannot enter " + scratchDirectory());
    }
    ~InScratchDirectory() { (void)::chdir(previous_); }
    InScratchDirectory(const InScratchDirectory &) = delete;
    InScratchDirectory &operator=(const InScratchDirectory &) = delete;

private:
    char previous_[4096];
};

// The cashier window's timer looks at the cashier's picture while the header's read waits; the
// scratch folder has none, and what the timer reports is not the header's: no box waits for a
// cashier here.
class ReportsOfOtherHandlersDropped : public ErrorReporter {
public:
    void report(const QString &) override {}
};

void buildWindowsOnce()
{
    static const bool built = [] {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        if (QApplication::instance() == nullptr) {
            static int argc = 1;
            static char name[] = "fuzz_receipt_header";
            static char *argv[] = {name, nullptr};
            new QApplication(argc, argv);
        }
        // A program that made a plain QGuiApplication first (a picture test, say) cannot show
        // widgets.
        require(qobject_cast<QApplication *>(QCoreApplication::instance()) != nullptr,
                "the windows need a QApplication, and the process already has another kind");
        setUpApplication();
        setErrorReporter(std::make_unique<ReportsOfOtherHandlersDropped>());
        // Never destroyed: the windows stay to the end of the process, as its application does.
        // They are made in the scratch folder, which they then take for the data folder to enter
        // again should it go.
        const InScratchDirectory inDataFolder;
        static const ProgramWindows *const windows = new ProgramWindows;
        Q_UNUSED(windows);
        return true;
    }();
    (void)built;
}

} // namespace

// Every template line gives one receipt line: a line starting with "§" the cashier line, any other
// line its own text.
void checkReceiptHeader(FuzzInput input)
{
    buildWindowsOnce();
    const std::string_view bytes = bytesFrom(input, 0);
    writeWholeFile(scratchDirectory() + "/uctenka.txt", bytes);
    {
        InScratchDirectory inDataFolder;
        try {
            Form1->FillReceiptHeader();
        } catch (const DataError &error) {
            throw FuzzFailure(std::string("a readable template was refused: ") + error.what());
        }
    }
    const std::vector<std::string> templateLines = plainLines(bytes);
    const QStringList receipt = receiptLines(Form1->Memo1);
    require(receipt.size() == qsizetype(templateLines.size()),
            std::to_string(templateLines.size()) + " template lines gave " +
                std::to_string(receipt.size()) + " receipt lines");
    const QString cashier = cashierLine(Form2->Edit2->text(), Form2->Edit1->text());
    for (std::size_t i = 0; i < templateLines.size(); ++i) {
        const std::string &line = templateLines[i];
        const bool marker = dataFolder::isHeaderMarkerLine(line);
        require(receipt[qsizetype(i)] == (marker ? cashier : cp1250ToUnicode(line)),
                "receipt line " + std::to_string(i) + " differs from its template line");
    }
    // The next input starts from an empty receipt and an empty event queue, as after a handler in
    // the running program, so that what an input leaves allocated is its own doing.
    removeAllLines(Form1->Memo1);
    QCoreApplication::sendPostedEvents();
}
