/*
 * Splits an incoming byte stream into blocks: feed gathers header bytes across calls, decodes the
 * length, collects that many payload bytes, and moves each finished payload to a queue that
 * hasPayload and takePayload drain oldest first.
 */
#include "wire/block_framer.h"

#include <algorithm>

namespace kr {

bool BlockFramer::feed(const char* data, qsizetype size) {
    while (!failed_ && size > 0) {
        if (!inPayload_) {
            const qsizetype take = std::min<qsizetype>(kBlockHeaderBytes - headerFill_, size);
            std::copy_n(data, take, header_ + headerFill_);
            headerFill_ += int(take);
            data += take;
            size -= take;
            if (headerFill_ < kBlockHeaderBytes) break;
            headerFill_ = 0;
            length_ = 0;
            // The last header byte is the most significant, so bytes 05 00 00 00 give length 5.
            for (int i = kBlockHeaderBytes - 1; i >= 0; --i) {
                length_ = (length_ << 8) | static_cast<uint8_t>(header_[i]);
            }
            if (length_ > maxPayload_) {
                failed_ = true;
                rejectedLength_ = length_;
                break;
            }
            // An empty block completes at once, with no payload phase.
            if (length_ == 0) {
                ready_.emplace_back();
                continue;
            }
            payload_.reserve(length_);
            inPayload_ = true;
        }
        const qsizetype take = std::min<qsizetype>(length_ - payload_.size(), size);
        payload_.append(data, take);
        data += take;
        size -= take;
        if (payload_.size() == qsizetype(length_)) {
            ready_.push_back(std::move(payload_));
            // Gives payload_ a defined empty state for the next block.
            payload_ = QByteArray();
            inPayload_ = false;
        }
    }
    return !failed_;
}

QByteArray BlockFramer::takePayload() {
    QByteArray payload = std::move(ready_.front());
    ready_.pop_front();
    return payload;
}

}  // namespace kr
