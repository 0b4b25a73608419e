#include "platform/guard.h"

#include "platform/errorreport.h"
#include "platform/offthread.h"

#include <exception>

void runGuarded(const std::function<void()> &handler)
{
    try {
        handler();
    } catch (const ProgramEnding &) {
        // the program is ending: nobody is left to read a report
    } catch (const std::exception &error) {
        reportError(QString::fromUtf8(error.what()));
    } catch (...) {
        reportError(QStringLiteral("Unknown error"));
    }
}
