#include "datafiles/localetext.h"

#include <iconv.h>
#include <langinfo.h>

#include <cstring>
#include <string>

namespace {

// A codeset that iconv does not know, or a byte it refuses, leaves the text as Latin-1 rather than
// losing it.
QString convertToUnicode(const char *text, const char *codeset)
{
    const iconv_t converter = iconv_open("UTF-8", codeset);
    if (converter == iconv_t(-1))
        return QString::fromLatin1(text);
    std::string input(text);
    std::string output(input.size() * 4 + 4, '\0');
    char *in = input.data();
    char *out = output.data();
    std::size_t inLeft = input.size();
    std::size_t outLeft = output.size();
    const bool converted = iconv(converter, &in, &inLeft, &out, &outLeft) != std::size_t(-1);
    iconv_close(converter);
    if (!converted)
        return QString::fromLatin1(text);
    return QString::fromUtf8(output.data(), qsizetype(output.size() - outLeft));
}

} // namespace

QString fromLocaleText(const char *text, locale_t locale)
{
    const char *codeset = nl_langinfo_l(CODESET, locale);
    if (std::strcmp(codeset, "UTF-8") == 0)
        return QString::fromUtf8(text);
    return convertToUnicode(text, codeset);
}
