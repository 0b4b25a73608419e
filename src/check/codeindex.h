#pragma once

#include "check/hashslots.h"

#include <QtGlobal>

#include <algorithm>
#include <bitset>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

// The lengths and first bytes of a set of texts: a text whose shape is not in the set is surely
// not one of the texts.
class TextShapes {
public:
    void add(std::string_view text) { shapes_.set(shapeOf(text)); }
    bool mayHold(std::string_view text) const
    {
        return !text.empty() && shapes_.test(shapeOf(text));
    }
    bool meets(const TextShapes &other) const { return (shapes_ & other.shapes_).any(); }

private:
    static constexpr std::size_t lengths = 64; // longer texts share the last length

    static std::size_t shapeOf(std::string_view text)
    {
        return std::min(text.size(), lengths - 1) * 256 + static_cast<unsigned char>(text.front());
    }

    std::bitset<lengths * 256> shapes_;
};

// The scannable codes of a product list, each with the line it stands on, for a million codes in
// little memory: the texts lie end to end in one string, and an open table finds them by a hash
// of their text. The shapes of all codes turn away most lines that are no code before the table
// is asked.
//
// With a million codes nearly every slot asked for is far from the last one, and waiting for
// memory would be most of the check's time: codes are therefore taken into the table in
// batches, whose slots are fetched together.
class CodeIndex {
public:
    // A code added again, with the line it was first added on.
    using RepeatReport = std::function<void(std::string_view code, qint64 line, qint64 first)>;

    CodeIndex(qint64 expectedCodes, RepeatReport onRepeat);

    // Adds a code on `line`; a code that is there already is reported to `onRepeat`, by the
    // time finish() returns at the latest. A code longer than a line of any real list is not
    // kept.
    void add(std::string_view code, qint64 line);
    // Takes in what add() has kept back; find() needs it.
    void finish();
    // The line of the code, 0 when it is not there.
    qint64 find(std::string_view text) const;
    const TextShapes &shapes() const { return shapes_; }

private:
    struct Code {
        qint64 line;
        std::uint64_t place; // the offset in texts_, shifted left by 24, and the length
    };

    std::string_view textOf(const Code &code) const;
    // The slot of the text: the one that holds it, or the free one where it would go.
    std::size_t slotOf(std::string_view text, std::uint64_t hash) const;
    void takeBatch();

    TextShapes shapes_;
    std::string texts_;
    std::vector<Code> codes_; // each once, in the order of their lines
    HashSlots table_;
    std::vector<Code> batch_; // added, not yet in the table; their texts are in texts_
    RepeatReport onRepeat_;
};
