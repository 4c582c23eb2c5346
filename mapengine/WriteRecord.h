#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace fw {
class BinaryStream;
}

// What one protection wrote into a map, write by write, in the order the
// writes were made: the zero bytes of each wipe, the name pointer of each
// redirect and the replacement name. After the last write, the protection
// reads each of them back, so that a map another program rewrote meanwhile is
// never reported as protected.
//
// Every redirect writes the same four bytes, and redirected fields lie a
// whole number of tag entries apart (or coincide), so two redirects never
// disagree; nor do two wipes. Where a later write covers an earlier one of
// another kind, the later write's bytes are the ones the file must hold.
class WriteRecord {
public:
    // Starts a new record for a protection whose redirects write `pointer`
    // in the stream's byte order.
    void Start(std::int32_t pointer, bool littleEndian);
    // Drops the record and the memory it holds.
    void Release();

    void Wiped(std::int64_t position, std::int32_t count);
    void Redirected(std::int64_t position);
    // The replacement name: its length byte and text, the last write.
    void Replaced(std::int64_t position, std::string bytes);

    // Whether every byte written still reads through `stream` as the last
    // write to it left it.
    bool StillReadsAsWritten(fw::BinaryStream& stream) const;

private:
    enum class Kind : std::uint8_t { Wipe, Redirect, Replacement };
    struct Write {
        std::int64_t Position;
        std::int32_t Size;
        Kind What;
    };
    // The half-open span [Begin, End) of file positions that all writes of
    // one kind fall in.
    struct Span {
        std::int64_t Begin = 0;
        std::int64_t End = 0;
        void Take(std::int64_t position, std::int64_t size);
        bool Meets(const Span& other) const;
    };

    bool Holds(fw::BinaryStream& stream, const Write& write, std::int64_t begin, std::int64_t end) const;

    std::vector<Write> writes_;
    std::array<char, 4> pointer_{};
    std::string replacement_;
    Span wiped_;
    Span redirected_;
};
