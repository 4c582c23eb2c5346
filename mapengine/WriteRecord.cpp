#include "mapengine/WriteRecord.h"

#include <algorithm>
#include <cstddef>
#include <iterator>
#include <map>

#include "framework/BinaryStream.h"

namespace {

// Disjoint spans of file positions, keyed by where each begins.
class CoveredSpans {
public:
    // Calls `visit(begin, end)` for each part of [begin, end) that no span
    // covers, in order, until one call returns false; tells whether all
    // returned true.
    template <class Visit>
    bool EachGap(std::int64_t begin, std::int64_t end, Visit visit) const {
        auto span = spans_.upper_bound(begin);
        if (span != spans_.begin() && std::prev(span)->second > begin) --span;
        std::int64_t at = begin;
        for (; span != spans_.end() && span->first < end; ++span) {
            if (span->first > at && !visit(at, span->first)) return false;
            at = std::max(at, span->second);
        }
        return at >= end || visit(at, end);
    }

    void Cover(std::int64_t begin, std::int64_t end) {
        auto span = spans_.upper_bound(begin);
        if (span != spans_.begin() && std::prev(span)->second >= begin) --span;
        while (span != spans_.end() && span->first <= end) {
            begin = std::min(begin, span->first);
            end = std::max(end, span->second);
            span = spans_.erase(span);
        }
        spans_.emplace(begin, end);
    }

private:
    std::map<std::int64_t, std::int64_t> spans_;
};

}  // namespace

void WriteRecord::Span::Take(std::int64_t position, std::int64_t size) {
    if (Begin >= End) {
        Begin = position;
        End = position + size;
        return;
    }
    Begin = std::min(Begin, position);
    End = std::max(End, position + size);
}

bool WriteRecord::Span::Meets(const Span& other) const {
    return Begin < End && other.Begin < other.End && Begin < other.End && other.Begin < End;
}

void WriteRecord::Start(std::int32_t pointer, bool littleEndian) {
    writes_.clear();
    replacement_.clear();
    wiped_ = {};
    redirected_ = {};
    const auto bits = static_cast<std::uint32_t>(pointer);
    for (std::size_t i = 0; i < pointer_.size(); ++i) {
        const std::size_t shift = 8 * (littleEndian ? i : pointer_.size() - 1 - i);
        pointer_[i] = static_cast<char>((bits >> shift) & 0xFF);
    }
}

void WriteRecord::Release() {
    writes_ = {};
    replacement_ = {};
}

void WriteRecord::Wiped(std::int64_t position, std::int32_t count) {
    if (count <= 0) return;
    writes_.push_back({position, count, Kind::Wipe});
    wiped_.Take(position, count);
}

void WriteRecord::Redirected(std::int64_t position) {
    const auto size = static_cast<std::int32_t>(pointer_.size());
    writes_.push_back({position, size, Kind::Redirect});
    redirected_.Take(position, size);
}

void WriteRecord::Replaced(std::int64_t position, std::string bytes) {
    replacement_ = std::move(bytes);
    writes_.push_back({position, static_cast<std::int32_t>(replacement_.size()), Kind::Replacement});
}

// Walks the writes from the last one back, checking each on the bytes that
// no later write covers. Only the replacement, the last write, can cover a
// write of another kind, unless some wipe reached a redirected field (a
// damaged map whose names lie among its tag entries): then every write is
// kept track of.
bool WriteRecord::StillReadsAsWritten(fw::BinaryStream& stream) const {
    const bool trackEvery = wiped_.Meets(redirected_);
    CoveredSpans covered;
    for (auto write = writes_.rbegin(); write != writes_.rend(); ++write) {
        const std::int64_t end = write->Position + write->Size;
        const bool holds = covered.EachGap(write->Position, end, [&](std::int64_t begin, std::int64_t gapEnd) {
            return Holds(stream, *write, begin, gapEnd);
        });
        if (!holds) return false;
        if (trackEvery || write->What == Kind::Replacement) covered.Cover(write->Position, end);
    }
    return true;
}

bool WriteRecord::Holds(fw::BinaryStream& stream, const Write& write, std::int64_t begin, std::int64_t end) const {
    stream.SetPosition(begin);
    const auto offset = static_cast<std::size_t>(begin - write.Position);
    const auto size = static_cast<std::size_t>(end - begin);
    switch (write.What) {
        case Kind::Wipe: return stream.HoldsZeros(end - begin);
        case Kind::Redirect: return stream.Holds(std::string_view(pointer_.data(), pointer_.size()).substr(offset, size));
        case Kind::Replacement: return stream.Holds(std::string_view(replacement_).substr(offset, size));
    }
    return false;
}
