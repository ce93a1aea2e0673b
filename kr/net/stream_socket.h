// A connected TCP socket taken over from a descriptor, owned and used by one thread: received
// bytes, the peer's orderly close and failures come as callbacks from that thread's event
// loop, and what the socket cannot take at once is kept and sent when it can. Unlike
// QTcpSocket it reports the operating system's error number of the receive or send that
// failed, and a peer's reset is a failure, not a close: KR's error messages carry that number.
#pragma once

#include <QByteArray>
#include <QString>
#include <functional>
#include <memory>

class QSocketNotifier;

namespace kr {

class StreamSocket {
public:
    struct Events {
        std::function<void(const char* data, qsizetype size)> received;
        std::function<void()> peerClosed;
        std::function<void(int error)> receiveFailed;  // errno of the failed receive
        std::function<void(int error)> sendFailed;     // errno of the failed send
    };

    StreamSocket();
    ~StreamSocket();  // closes
    StreamSocket(const StreamSocket&) = delete;
    StreamSocket& operator=(const StreamSocket&) = delete;

    // Takes over the descriptor (made non-blocking, send and receive buffers of `bufferBytes`).
    // False when it is not a usable connection; errno then says why.
    bool attach(qintptr descriptor, int bufferBytes);
    void setEvents(Events events) { events_ = std::move(events); }

    // Sends what the socket takes now and keeps the rest for later. False once a send has
    // failed (sendFailed was called) or the socket is closed.
    bool write(const QByteArray& bytes);
    // Bytes kept because the socket could not take them yet.
    qint64 bytesToWrite() const { return out_.size() - sent_; }
    // Ends sending once everything kept is sent; receiving goes on until the peer closes.
    void shutdownWhenSent();
    // Closes at once; no callback comes afterwards.
    void close();
    bool isOpen() const { return fd_ >= 0; }
    // "address:port" of the peer (IPv4 addresses without their IPv6 mapping).
    QString peerName() const { return peer_; }

private:
    void onReadable();
    bool flush();
    void stopReading();

    int fd_ = -1;
    Events events_;
    std::unique_ptr<QSocketNotifier> readNotifier_;
    std::unique_ptr<QSocketNotifier> writeNotifier_;
    QByteArray out_;
    qsizetype sent_ = 0;  // bytes of out_ already sent
    bool shutdownPending_ = false;
    QString peer_;
};

}  // namespace kr
