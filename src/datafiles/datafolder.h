#pragma once

#include <QLatin1StringView>
#include <QtGlobal>

#include <string_view>

// What the checkout reads from its data folder (the working directory), named once for the
// checkout and for the check of a data folder, so that the check looks where the checkout reads.
namespace dataFolder {

inline constexpr QLatin1StringView productList("data.txt");
inline constexpr QLatin1StringView headerTemplate("uctenka.txt");

// Every picture is this folder followed by a fixed name or by a name from the product list.
inline constexpr QLatin1StringView pictureFolder("obrazky/");
inline constexpr QLatin1StringView manPicture("obrazky/muz.bmp");
inline constexpr QLatin1StringView womanPicture("obrazky/zena.bmp");
inline constexpr QLatin1StringView newPurchasePicture("obrazky/trhovek.jpg");
inline constexpr QLatin1StringView settlementPicture("obrazky/vyuctovani.jpg");

// A template line that starts with this byte ("§" in Windows-1250) becomes the cashier line.
inline constexpr char headerMarker = '\xA7';

inline bool isHeaderMarkerLine(std::string_view line)
{
    return !line.empty() && line.front() == headerMarker;
}

} // namespace dataFolder
