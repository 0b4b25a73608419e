/*
 * Runs a handler and turns what it throws into an error report.
 */
#include "platform/guard.h"

#include "platform/errorreport.h"

#include <exception>

void runGuarded(const std::function<void()> &handler)
{
    try {
        handler();
    } catch (const std::exception &error) {
        reportError(QString::fromUtf8(error.what()));
    } catch (...) {
        // Not a std::exception, so there is no what() to show.
        reportError(QStringLiteral("Unknown error"));
    }
}
