// Compiled by the test windows_see_no_check, which passes only when this include is not found.
#include "windows/Unit1.h"
#include "check/findings.h"

int main()
{
    return 0;
}
