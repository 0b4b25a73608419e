/*
 * Overwrites inherited environment variables, then has the C library read the time zone again.
 */
#include "testenvironment.h"

#include <cstdlib>
#include <ctime>

void setTestEnvironment()
{
    ::setenv("QT_QPA_PLATFORM", "offscreen:configfile=" TEST_SCREEN_CONFIG, 1);
    ::setenv("LC_ALL", "cs_CZ.UTF-8", 1);
    ::setenv("LANG", "cs_CZ.UTF-8", 1);
    ::setenv("TZ", "Europe/Prague", 1);
    ::tzset();
}
