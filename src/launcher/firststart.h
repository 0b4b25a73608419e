#pragma once

#include <QString>

// What the owner chooses at the first start, when the shop's data folder has no product list.
enum class FirstStart { UseSample, OpenFolder, Close };

// Names the folder and asks, with "Použít ukázková data" as the default button; a warning of the
// regional settings, when given, follows the question.
FirstStart askFirstStart(const QString &folder, const QString &settingsWarning = {});
