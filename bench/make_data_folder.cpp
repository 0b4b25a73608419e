// Writes a data folder for measurements: a product list of N records (13-digit codes, Czech names
// in Windows-1250, decimal-comma prices, picture names, CR LF line ends), the receipt header
// template and every picture the list and the windows name. The same seed gives the same bytes.
//
//   make_data_folder RECORDS FOLDER [SEED]
//
// Prints the codes of the last two records: the last is the one a search for "the code at the
// end" looks for; the two show different pictures, so that scanning them in turn decodes a
// picture at every lookup.

#include "datafiles/cp1250.h"
#include "datafiles/datafolder.h"
#include "datafolderfiles.h"

#include <QColor>
#include <QImage>
#include <QPainter>
#include <QString>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <string>
#include <utility>
#include <vector>

namespace {

// splitmix64: small, fast, and the same sequence everywhere (the standard distributions are not).
class Random {
public:
    explicit Random(std::uint64_t seed) : state_(seed) {}
    std::uint64_t next()
    {
        std::uint64_t z = (state_ += 0x9e3779b97f4a7c15ULL);
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
        return z ^ (z >> 31);
    }
    std::size_t below(std::size_t bound) { return std::size_t(next() % bound); }

private:
    std::uint64_t state_;
};

struct Product {
    const char *name;    // UTF-8 here, Windows-1250 in the file
    const char *picture; // file name inside obrazky/
};

const std::vector<Product> &products()
{
    static const std::vector<Product> list = {
        {"Rohlík tukový", "rohlik.jpg"},
        {"Chléb kmínový", "chleba.jpg"},
        {"Mléko polotučné", "mleko.bmp"},
        {"Máslo čerstvé", "maslo.jpg"},
        {"Jablka červená", "jablka.bmp"},
        {"Pivo světlé výčepní", "pivo.jpg"},
        {"Šunka dušená", "sunka.jpg"},
        {"Sýr eidam 30 %", "syr.bmp"},
        {"Řepa červená sterilovaná", "repa.jpg"},
        {"Čokoláda hořká", "cokolada.bmp"},
        {"Jogurt bílý", "jogurt.jpg"},
        {"Těstoviny vřetena", "testoviny.bmp"},
        {"Rýže dlouhozrnná", "ryze.jpg"},
        {"Cukr krupice", "cukr.bmp"},
        {"Mouka hladká", "mouka.jpg"},
        {"Vejce slepičí", "vejce.jpg"},
        {"Káva zrnková", "kava.bmp"},
        {"Čaj ovocný", "caj.jpg"},
        {"Minerální voda perlivá", "voda.jpg"},
        {"Hořčice plnotučná", "horcice.bmp"},
        {"Kuřecí řízky", "kure.jpg"},
        {"Vepřová pečeně", "veprove.jpg"},
        {"Brambory žluté", "brambory.bmp"},
        {"Cibule žlutá", "cibule.jpg"},
        {"Okurky sterilované", "okurky.jpg"},
        {"Švestková povidla", "povidla.bmp"},
        {"Tvaroh měkký", "tvaroh.jpg"},
        {"Smetana ke šlehání", "smetana.jpg"},
        {"Zmrzlina vanilková", "zmrzlina.bmp"},
        {"Džus pomerančový", "dzus.jpg"},
    };
    return list;
}

const std::vector<const char *> &sizes()
{
    static const std::vector<const char *> list = {"100 g", "250 g",       "500 g", "1 kg",
                                                   "0,5 l", "1 l",         "1,5 l", "6 ks",
                                                   "10 ks", "velké balení"};
    return list;
}

std::string cp1250(const char *utf8)
{
    return unicodeToCp1250(QString::fromUtf8(utf8)).value();
}

// An EAN-13 style code: 859, nine digits that differ for every record, and the check digit.
std::string productCode(std::uint64_t index)
{
    // 7919 is coprime to 10^9, so index -> index * 7919 + 12345 mod 10^9 never repeats below 10^9.
    const std::uint64_t body = (index * 7919 + 12345) % 1000000000ULL;
    char digits[14];
    std::snprintf(digits, sizeof digits, "859%09llu", static_cast<unsigned long long>(body));
    int sum = 0;
    for (int i = 0; i < 12; ++i)
        sum += (digits[i] - '0') * (i % 2 ? 3 : 1);
    digits[12] = char('0' + (10 - sum % 10) % 10);
    digits[13] = '\0';
    return digits;
}

std::string price(Random &random)
{
    const std::size_t crowns = 1 + random.below(499);
    switch (random.below(4)) {
    case 0: return std::to_string(crowns);        // whole crowns
    case 1: return std::to_string(crowns) + ",5"; // one decimal
    default: return std::to_string(crowns) + "," + std::to_string(10 + random.below(90));
    }
}

// Returns the codes of the last two records.
std::pair<std::string, std::string> writeProductList(const std::string &path, std::size_t records,
                                                     Random &random)
{
    std::vector<std::string> names;
    for (const Product &product : products())
        names.push_back(cp1250(product.name));
    std::vector<std::string> sizeTexts;
    for (const char *size : sizes())
        sizeTexts.push_back(cp1250(size));

    std::ofstream out(path, std::ios::binary);
    std::string record, code, previousCode;
    std::size_t product = 0;
    for (std::size_t i = 0; i < records; ++i) {
        const bool last = i + 1 == records;
        product = last ? (product + 1) % names.size() : random.below(names.size());
        previousCode = code;
        code = productCode(i);
        record.clear();
        record += code + "\r\n";
        record += names[product] + " " + sizeTexts[random.below(sizeTexts.size())] + "\r\n";
        record += price(random) + "\r\n";
        record += std::string(products()[product].picture) + "\r\n";
        out << record;
    }
    if (!out.flush())
        throw std::runtime_error("cannot write " + path);
    return {code, previousCode};
}

// A plain picture with a disc on it: enough for a decoder to have real work.
void writePicture(const DataFolderFiles &folder, const QString &name, int width, int height,
                  QColor colour)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(colour.lighter(160));
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(colour);
    painter.setPen(QPen(colour.darker(170), 3));
    painter.drawEllipse(QRect(width / 8, height / 8, width * 3 / 4, height * 3 / 4));
    painter.end();
    folder.writePicture(name, image);
}

void writePictures(const DataFolderFiles &folder)
{
    int hue = 0;
    for (const Product &product : products()) {
        writePicture(folder,
                     QString(dataFolder::pictureFolder) + QString::fromUtf8(product.picture), 160,
                     200, QColor::fromHsv(hue, 160, 200));
        hue = (hue + 47) % 360;
    }
    writePicture(folder, dataFolder::manPicture, 89, 121, QColor(40, 90, 200));
    writePicture(folder, dataFolder::womanPicture, 89, 121, QColor(200, 60, 120));
    writePicture(folder, dataFolder::newPurchasePicture, 150, 96, QColor(30, 150, 60));
    writePicture(folder, dataFolder::settlementPicture, 177, 200, QColor(220, 160, 30));
}

void writeReceiptTemplate(const DataFolderFiles &folder)
{
    folder.writeLines(dataFolder::headerTemplate,
                      {QStringLiteral("        Obchod U Zkoušky, Hradec Králové"),
                       QStringLiteral("        IČO: 87654321"), QString(), QString(QChar(u'§')),
                       QString(69, u'-')});
}

} // namespace

int main(int argc, char *argv[])
{
    if (argc < 3 || argc > 4) {
        std::cerr << "usage: make_data_folder RECORDS FOLDER [SEED]\n";
        return 2;
    }
    try {
        const std::size_t records = std::stoul(argv[1]);
        if (records < 2)
            throw std::invalid_argument("a list needs at least two records");
        const DataFolderFiles folder(QString::fromLocal8Bit(argv[2]));
        Random random(argc == 4 ? std::stoull(argv[3]) : 1);
        const auto [lastCode, previousCode] =
            writeProductList(folder.path(dataFolder::productList).toStdString(), records, random);
        writeReceiptTemplate(folder);
        writePictures(folder);
        std::cout << lastCode << " " << previousCode << "\n";
    } catch (const std::exception &error) {
        std::cerr << "make_data_folder: " << error.what() << "\n";
        return 1;
    }
    return 0;
}
