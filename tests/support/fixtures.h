#pragma once

#include <QByteArray>
#include <QString>

// The bytes of a file under tests/fixtures (FIXTURES_DIR), e.g. "jpeg/baseline.jpg". A missing
// fixture throws std::runtime_error naming it, which fails the test that wanted it.
QByteArray readFixture(const QString &relativePath);
