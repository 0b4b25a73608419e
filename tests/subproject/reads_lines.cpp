// The parent project's program: it reads a text file through the data-files floor's reader, whose
// header uses std::span. Writes the file it is given three lines and exits 0 when it reads them.
#include "datafiles/textfile.h"

#include <cstdio>
#include <fstream>
#include <span>
#include <string_view>

int main(int argc, char **argv)
{
    if (argc != 2)
        return 2;
    std::ofstream(argv[1], std::ios::binary) << "ROHLIK\r\n2,90\r\nrohlik.jpg\r\n";
    TextFile file(argv[1]);
    const std::span<const std::string_view> lines = file.peekLines(3);
    std::printf("%zu lines, the last \"%.*s\"\n", lines.size(), int(lines.back().size()),
                lines.back().data());
    return lines.size() == 3 && lines.back() == "rohlik.jpg" ? 0 : 1;
}
