// Reassembles blocks (4-byte little-endian length, then that many payload bytes) from a byte
// stream that arrives in pieces of any size. Pure; one framer per connection, used by the
// connection's thread only.
#pragma once

#include <QByteArray>
#include <cstdint>
#include <deque>

#include "wire/protocol.h"

namespace kr {

class BlockFramer {
public:
    explicit BlockFramer(uint32_t maxPayload = kMaxBlockPayload) : maxPayload_(maxPayload) {}

    // Appends received bytes. Complete payloads queue up for takePayload(). Returns false once
    // a header announced more than the maximum; the framer then ignores all further bytes.
    bool feed(const char* data, qsizetype size);
    bool feed(const QByteArray& bytes) { return feed(bytes.constData(), bytes.size()); }

    bool hasPayload() const { return !ready_.empty(); }
    // The oldest complete payload; only when hasPayload().
    QByteArray takePayload();

    bool failed() const { return failed_; }
    // The length of the oversized header that made the framer fail.
    uint32_t rejectedLength() const { return rejectedLength_; }
    // A header or payload is partly received.
    bool inBlock() const { return headerFill_ > 0 || inPayload_; }
    // A header has been read and its payload is partly received.
    bool inPayload() const { return inPayload_; }

private:
    uint32_t maxPayload_;
    char header_[kBlockHeaderBytes] = {};
    int headerFill_ = 0;
    bool inPayload_ = false;
    uint32_t length_ = 0;
    QByteArray payload_;
    std::deque<QByteArray> ready_;
    bool failed_ = false;
    uint32_t rejectedLength_ = 0;
};

}  // namespace kr
